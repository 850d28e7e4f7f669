// The reference online service: accounts, stored save images and stage
// ranks in SQLite, and the four paths the game speaks plus the two pages a
// browser opens.
//
// Every WRITE and READ checks id and pass. An upload builds a new image
// beside the stored one and replaces it only when its last record arrived
// whole; a half upload never touches the stored copy. Ranks are computed
// here from the clear times, one best time per player and stage.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/Http.h"

struct sqlite3;

namespace zserver {

struct ServiceConfig {
    std::string dbFile; // ":memory:" for a throw-away service
    size_t maxImageBytes = size_t{512} << 20;
    size_t maxPendingUploads = 64;            // uploads in progress at once
    size_t maxPendingBytes = size_t{2} << 30; // their bytes together
    size_t hashMemoryBytes = 64u << 20;       // argon2id memory per hash
    int failuresAllowed = 10;                 // failed logins per ID or address ...
    int failureWindowSeconds = 600;           // ... within this window
};

class Service {
  public:
    explicit Service(ServiceConfig cfg);
    ~Service();
    // False, with *why, when the database cannot be opened or set up.
    bool open(std::string* why);
    Response handle(const Request& req);

    // The record count of a complete image.
    static constexpr int kRecords = 121;

  private:
    Response storage(const Request& req);
    Response rank(const Request& req);
    Response entryPage(const Request& req);
    Response startPage();

    // Checks a login, with the failure limits. The nickname on success.
    std::optional<std::string> verify(const std::string& id, const std::string& pass,
                                      const std::string& peer);
    bool createAccount(const std::string& id, const std::string& pass, const std::string& nick,
                       std::string* why);

    struct Upload {
        std::string data;
        size_t boundary = 0; // end of the last whole record
        int records = 0;
        std::chrono::steady_clock::time_point touched;
    };
    // Appends a chunk; true while the upload is sound. *done when complete.
    bool addChunk(Upload& u, const std::string& chunk, bool* done);
    bool commitImage(const std::string& id, const std::string& data);
    // The bytes of the record that starts at offset, or nothing.
    std::optional<std::string> readRecord(const std::string& id, uint64_t offset);

    ServiceConfig m_cfg;
    sqlite3* m_db = nullptr;
    std::mutex m_dbMutex;

    std::mutex m_mutex; // the maps below
    std::map<std::string, Upload> m_uploads;
    struct Failures {
        int count = 0;
        std::chrono::steady_clock::time_point since;
    };
    std::map<std::string, Failures> m_failures;
    // Logins checked recently, by a keyed hash of id and password, so that
    // the 243 requests of one upload and download cost one argon2id hash.
    std::map<std::string, std::chrono::steady_clock::time_point> m_verified;
    unsigned char m_cacheKey[32] = {};
    std::mutex m_hashMutex;
    int m_hashing = 0;
    std::condition_variable m_hashCv;
};

// Whether bytes are whole cp932 characters without control characters.
bool validCp932(const std::string& s);

} // namespace zserver
