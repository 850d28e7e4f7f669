// The platform of the headless runner: the real clock and real files, no
// window. Message boxes are written to standard error and answered with
// their first button; there is no credential store and no network.
#pragma once

#include "platform/Platform.h"

#include <chrono>

class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform();

    // Folders default to posixfiles::default*(); the runner may point the
    // save folder elsewhere (--load/--save).
    void setSaveDir(const std::string& dir) { m_saveDir = dir; }
    const std::string& saveDir() const { return m_saveDir; }
    void setResourceDirs(std::vector<std::string> dirs) { m_resourceDirs = std::move(dirs); }
    void setPluginDir(const std::string& dir) { m_pluginDir = dir; }
    // Messages go to standard error unless silenced.
    void setQuiet(bool q) { m_quiet = q; }
    int repaintRequests() const { return m_repaints; }
    // A clock that only moves when told to, so the runner can play ticks as
    // fast as the machine allows and the same seed gives the same game.
    void useVirtualClock(bool on) { m_virtual = on; }
    void advanceClock(uint32_t ms) { m_virtualNow += ms; }

    uint32_t timeGetTime() override;
    void sleepMs(uint32_t ms) override;
    void requestRepaint() override { ++m_repaints; }
    void requestQuit() override { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override;
    bool openUrl(const std::string& url) override;
    std::optional<std::string> chooseOpenFile(const std::string&, const std::vector<FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::vector<FileFilter>&,
                                              const std::string&) override {
        return std::nullopt;
    }
    void beginTextEntry(const std::string&) override {}
    EntryState pollTextEntry(std::string&) override { return EntryState::Cancelled; }
    bool storeSecret(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> lookupSecret(const std::string&) override { return std::nullopt; }
    bool clearSecret(const std::string&) override { return false; }
    HttpReply httpPost(const std::string&, const std::vector<uint8_t>&, const std::string&, size_t) override;

    bool fileExists(Area area, const std::string& name) override;
    std::optional<std::vector<uint8_t>> readFile(Area area, const std::string& name,
                                                 FileError* error) override;
    FileError writeFileAtomic(Area area, const std::string& name, const uint8_t* data, size_t size) override;
    std::string pathOf(Area area, const std::string& name) override;

  private:
    std::chrono::steady_clock::time_point m_start;
    std::string m_saveDir;
    std::vector<std::string> m_resourceDirs;
    std::string m_pluginDir;
    bool m_quiet = false;
    bool m_virtual = false;
    bool m_quitRequested = false;
    uint32_t m_virtualNow = 0;
    int m_repaints = 0;
};
