// The platform of the desktop game: SDL for time, dialogs and the browser,
// GTK's file chooser, the Secret Service for the password, libcurl for
// HTTP, and real files. Everything runs on the SDL main thread.
#pragma once

#include <functional>

#include "platform/HeadlessPlatform.h"
#include "platform/Platform.h"
#include "shell/CurlHttp.h"

#include <SDL2/SDL.h>

class SdlPlatform : public Platform {
  public:
    SdlPlatform();
    ~SdlPlatform() override;

    void setWindow(SDL_Window* w) { m_window = w; }
    // The shell asks after every tick whether a paint was requested.
    void requestQuit() override { m_quitRequested = true; }
    // Long work inside one tick paints through this, so its progress shows.
    std::function<void()> m_paintNow;
    void paintNow() override {
        if (m_paintNow)
            m_paintNow();
        else
            requestRepaint();
    }
    bool quitRequested() const { return m_quitRequested; }
    bool takeRepaintRequest() {
        const bool r = m_repaint;
        m_repaint = false;
        return r;
    }

    // --- the one-line text entry, fed by the shell's events ---------------
    static constexpr size_t kMaxEntryBytes = 254; // cp932 bytes
    bool entryOpen() const { return m_entry == EntryState::Open && m_entryActive; }
    // True when the event belonged to the entry.
    bool entryEvent(const SDL_Event& e);
    const std::string& entryText() const { return m_entryText; }
    const std::string& entryComposition() const { return m_composition; }
    bool takeEntryChanged() {
        const bool c = m_entryChanged;
        m_entryChanged = false;
        return c;
    }
    // Appends UTF-8 text, keeping only characters cp932 can hold and never
    // more than kMaxEntryBytes in cp932.
    void entryAppend(const std::string& utf8);

    // --- Platform ---------------------------------------------------------
    uint32_t timeGetTime() override { return SDL_GetTicks(); }
    void sleepMs(uint32_t ms) override { SDL_Delay(ms); }
    void requestRepaint() override { m_repaint = true; }
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override;
    bool openUrl(const std::string& url) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::vector<FileFilter>& filters) override;
    std::optional<std::string> chooseSaveFile(const std::string& title,
                                              const std::vector<FileFilter>& filters,
                                              const std::string& suggestedName) override;
    std::vector<std::string> chooseOpenFiles(const std::string& title,
                                             const std::vector<FileFilter>& filters) override;
    void beginTextEntry(const std::string& initial) override;
    EntryState pollTextEntry(std::string& text) override;
    bool storeSecret(const std::string& account, const std::string& secret) override;
    std::optional<std::string> lookupSecret(const std::string& account) override;
    bool clearSecret(const std::string& account) override;
    HttpReply httpPost(const std::string& url, const std::vector<uint8_t>& body,
                       const std::string& contentType, size_t maxReplyBytes) override;
    bool fileExists(Area area, const std::string& name) override { return m_files.fileExists(area, name); }
    std::optional<std::vector<uint8_t>> readFile(Area area, const std::string& name,
                                                 FileError* error) override {
        return m_files.readFile(area, name, error);
    }
    FileError writeFileAtomic(Area area, const std::string& name, const uint8_t* data, size_t size) override {
        return m_files.writeFileAtomic(area, name, data, size);
    }
    std::string pathOf(Area area, const std::string& name) override { return m_files.pathOf(area, name); }

    // Timeouts and the certificates the HTTP transport trusts.
    CurlHttpOptions& httpOptions() { return m_http; }

    // The folders of the files (the same lookup as the headless runner).
    HeadlessPlatform& files() { return m_files; }

  private:
    bool m_quitRequested = false;
    std::vector<std::string> chooseFiles(bool save, bool many, const std::string& title,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& suggestedName);
    std::optional<std::string> chooseFile(bool save, const std::string& title,
                                          const std::vector<FileFilter>& filters,
                                          const std::string& suggestedName);
    SDL_Window* m_window = nullptr;
    bool m_repaint = false;
    HeadlessPlatform m_files;
    CurlHttpOptions m_http;

    EntryState m_entry = EntryState::Cancelled;
    bool m_entryActive = false;
    bool m_entryChanged = false;
    std::string m_entryText, m_composition;
};
