// The platform of the tests: a clock the test advances, files kept in
// memory, and dialogs answered from a script. Everything it was asked to do
// is recorded so a test can look at it.
#pragma once

#include "platform/Platform.h"

#include <deque>
#include <map>
#include <utility>

class MemoryPlatform : public Platform {
  public:
    // --- the test's controls ----------------------------------------------
    uint32_t now = 0;
    void advance(uint32_t ms) { now += ms; }

    struct Box {
        std::string text, caption;
        MsgButtons buttons;
    };
    std::vector<Box> boxes;        // every message box shown
    std::deque<MsgResult> answers; // next answers; empty = first button
    std::vector<std::string> urls; // every URL opened
    int repaints = 0;
    bool quitRequested = false;
    uint32_t sleptMs = 0;

    std::deque<std::optional<std::string>> chosenFiles; // answers of the file choosers
    std::optional<std::string> entryText;               // set to finish an open text entry
    bool entryCancelled = false;
    std::string entryInitial;
    bool entryOpen = false;

    bool secretStoreAvailable = true;
    std::map<std::string, std::string> secrets;

    // HTTP replies handed out in order; an empty queue fails the transport.
    struct Request {
        std::string url, contentType;
        std::vector<uint8_t> body;
    };
    std::vector<Request> requests;
    std::deque<HttpReply> replies;

    // Files by area and name. failWrites makes every write fail with ENOSPC.
    std::map<std::pair<Area, std::string>, std::vector<uint8_t>> files;
    bool failWrites = false;
    // Reads of these names fail with the errno given; ENOMEM throws
    // std::bad_alloc, as running out of memory while reading would.
    std::map<std::string, int> readErrors;

    // --- Platform ---------------------------------------------------------
    uint32_t timeGetTime() override { return now; }
    void sleepMs(uint32_t ms) override {
        sleptMs += ms;
        now += ms;
    }
    void requestRepaint() override { ++repaints; }
    void requestQuit() override { quitRequested = true; }
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override;
    bool openUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::vector<FileFilter>&) override;
    std::optional<std::string> chooseSaveFile(const std::string&, const std::vector<FileFilter>&,
                                              const std::string&) override;
    void beginTextEntry(const std::string& initial) override;
    EntryState pollTextEntry(std::string& text) override;
    bool storeSecret(const std::string& account, const std::string& secret) override;
    std::optional<std::string> lookupSecret(const std::string& account) override;
    bool clearSecret(const std::string& account) override;
    HttpReply httpPost(const std::string& url, const std::vector<uint8_t>& body,
                       const std::string& contentType, size_t maxReplyBytes) override;

    bool fileExists(Area area, const std::string& name) override;
    std::optional<std::vector<uint8_t>> readFile(Area area, const std::string& name,
                                                 FileError* error) override;
    FileError writeFileAtomic(Area area, const std::string& name, const uint8_t* data, size_t size) override;
    std::string pathOf(Area area, const std::string& name) override;
};
