// The one seam between game code and the machine it runs on.
//
// Game code reaches time, repaint requests, dialogs, files, the credential
// store and HTTP only through this interface. The desktop shell implements it
// with SDL2, GTK, libsecret and libcurl; the headless runner and the tests use
// the implementations beside this file, so every tick of the controller can be
// driven without a window and with a clock the test advances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Platform {
  public:
    virtual ~Platform() = default;

    // --- time -------------------------------------------------------------
    // Milliseconds of a monotonic clock; wraps like a 32-bit counter.
    virtual uint32_t timeGetTime() = 0;
    virtual void sleepMs(uint32_t ms) = 0;

    // --- the window -------------------------------------------------------
    // Ask for the whole client area to be painted again (never erased first).
    virtual void requestRepaint() = 0;
    // End the program after the current tick (the player answered the quit
    // question and the game is safe).
    virtual void requestQuit() = 0;
    // Paint now, from inside a long piece of work that runs within one tick
    // (world generation, the scenario pre-run), so that its progress shows.
    // A platform that cannot paint there only asks for the next paint.
    virtual void paintNow() { requestRepaint(); }

    enum class MsgButtons { Ok, YesNo, YesNoCancel };
    enum class MsgResult { Ok, Yes, No, Cancel };
    // Texts are UTF-8. An empty caption means "no caption".
    virtual MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) = 0;
    virtual bool openUrl(const std::string& url) = 0;

    struct FileFilter {
        std::string name;    // shown to the player, UTF-8
        std::string pattern; // e.g. "*.xml"
    };
    // Returns the chosen path, or nothing when the player cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title,
                                                      const std::vector<FileFilter>& filters) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& title,
                                                      const std::vector<FileFilter>& filters,
                                                      const std::string& suggestedName) = 0;
    // Several files at once; empty when the player cancelled. A platform
    // without a multiple choice offers one file.
    virtual std::vector<std::string> chooseOpenFiles(const std::string& title,
                                                     const std::vector<FileFilter>& filters) {
        auto one = chooseOpenFile(title, filters);
        return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
    }

    // One-line text entry. beginTextEntry opens it with a UTF-8 initial text;
    // pollTextEntry reports whether it has finished and, if accepted, the text.
    enum class EntryState { Open, Accepted, Cancelled };
    virtual void beginTextEntry(const std::string& initial) = 0;
    virtual EntryState pollTextEntry(std::string& text) = 0;

    // --- credentials ------------------------------------------------------
    // Without a reachable store the secret is simply not remembered: store
    // returns false and lookup returns nothing. Never written in the clear.
    virtual bool storeSecret(const std::string& account, const std::string& secret) = 0;
    virtual std::optional<std::string> lookupSecret(const std::string& account) = 0;
    virtual bool clearSecret(const std::string& account) = 0;

    // --- HTTP -------------------------------------------------------------
    struct HttpReply {
        bool transportOk = false; // false: no connection, time-out, too large
        int status = 0;           // HTTP status when transportOk
        std::vector<uint8_t> body;
        std::string error; // reason when !transportOk, UTF-8
    };
    virtual HttpReply httpPost(const std::string& url, const std::vector<uint8_t>& body,
                               const std::string& contentType, size_t maxReplyBytes) = 0;

    // --- files ------------------------------------------------------------
    // Where a name lives: the save folder, the read-only resources, the
    // plugin folder, or a path the player chose (absolute or relative to the
    // working folder).
    enum class Area { Save, Resource, Plugin, External };

    struct FileError {
        int err = 0;         // errno-style number, 0 = success
        std::string message; // the system's text for it, UTF-8
        bool ok() const { return err == 0; }
    };

    virtual bool fileExists(Area area, const std::string& name) = 0;
    // Reads the whole file. On failure returns nothing and fills *error.
    virtual std::optional<std::vector<uint8_t>> readFile(Area area, const std::string& name,
                                                         FileError* error) = 0;
    // Replaces the file as a whole: written beside it, flushed, then renamed
    // over it. On failure the old file is untouched.
    virtual FileError writeFileAtomic(Area area, const std::string& name, const uint8_t* data,
                                      size_t size) = 0;
    // Full path of a name, for messages and for libraries that open files
    // themselves.
    virtual std::string pathOf(Area area, const std::string& name) = 0;
};
