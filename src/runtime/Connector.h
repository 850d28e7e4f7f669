// URL-like names for resource files, the save files and HTTP.
//
//   "resource:///" + name        the resource file name (Platform::Area::Resource), read only
//   "scratchpad:///0;pos=" + n   the save file "savedata_" + n + ".bin" (Platform::Area::Save)
//   "http://" + host + path      an HttpConnection, through the HTTP hook below
//
// Files are reached only through the platform given to setPlatform; without
// one every file stream fails (reads return -1/zeros, close() returns false).
// A name suffix that could leave its folder (absolute, "..", or "/" in a save
// number) gives a failed stream.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/J_String.h"
#include "runtime/Streams.h"

class HttpConnection;

class Connector {
  public:
    static void setPlatform(Platform* platform);
    static Platform* platform();

    // --- HTTP ---------------------------------------------------
    // The HTTP client installs its constructor here; until it does, open()
    // returns nullptr, which callers treat as a failed request.
    using HttpFactory = std::function<std::shared_ptr<HttpConnection>(const std::string& url)>;
    static void setHttpFactory(HttpFactory factory);
    // The two further arguments have no effect.
    static std::shared_ptr<HttpConnection> open(const std::string& url, int32_t mode = 0,
                                                bool timeouts = false);
    static std::shared_ptr<HttpConnection> open(const J_String& url, int32_t mode = 0, bool timeouts = false);
    static std::shared_ptr<HttpConnection> open(const char* url, int32_t mode = 0, bool timeouts = false) {
        return open(std::string(url ? url : ""), mode, timeouts);
    }

    // --- files ---------------------------------------------------------------
    // Resource (or save) file as a stream. A missing file gives a stream whose
    // reads fail: read() returns -1, _getPtr() is empty, failed() is true.
    static InputStream openInputStream(const std::string& name);
    static InputStream openInputStream(const J_String& name) { return openInputStream(name.toUtf8()); }
    static InputStream openInputStream(const char* name) {
        return openInputStream(std::string(name ? name : ""));
    }

    // Save file for reading; a missing save file is first created with one 0
    // byte (through writeFileAtomic). Also accepts a "resource:///" name.
    static DataInputStream openDataInputStream(const std::string& name);
    static DataInputStream openDataInputStream(const J_String& name) {
        return openDataInputStream(name.toUtf8());
    }
    static DataInputStream openDataInputStream(const char* name) {
        return openDataInputStream(std::string(name ? name : ""));
    }

    // Save file for writing: the bytes are collected in memory and replace
    // the file atomically on close(), which reports success. Any other name
    // gives a stream that is not ok() and loses its writes.
    static DataOutputStream openDataOutputStream(const std::string& name);
    static DataOutputStream openDataOutputStream(const J_String& name) {
        return openDataOutputStream(name.toUtf8());
    }
    static DataOutputStream openDataOutputStream(const char* name) {
        return openDataOutputStream(std::string(name ? name : ""));
    }

    // The file steps for a save-number suffix s ("0", "256"): the file
    // "savedata_" + s + ".bin".
    static DataInputStream CreateFile_read(const std::string& s);
    static DataOutputStream CreateFile_write(const std::string& s);

    static constexpr const char* kResourcePrefix = "resource:///";           // 12 characters
    static constexpr const char* kScratchpadPrefix = "scratchpad:///0;pos="; // 20 characters
    static std::string saveFileName(const std::string& s) { return "savedata_" + s + ".bin"; }

  private:
    static InputStream refused(const Platform::FileError& why);
    static InputStream readArea(Platform::Area area, const std::string& file);
};
