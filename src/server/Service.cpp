/*
 * Serves a game's accounts, saved images and clear-time rankings from an SQLite database, along
 * with two web pages. handle() routes by path; storage() and rank() pass the form's credentials
 * through verify() before acting, while the pages need no login. An image arrives in pieces that
 * addChunk() gathers and commitImage() stores once whole. m_mutex guards uploads, failures and
 * remembered logins, m_dbMutex the database work, and m_hashMutex the count of running hashes.
 * storage() takes m_dbMutex while holding m_mutex, so nothing may take them the other way round.
 * open() must succeed before requests are handled.
 */
#include "server/Service.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zserver {

namespace {

using Clock = std::chrono::steady_clock;

// Replies to the game are tab-separated, and their first field tells success (0) from refusal (1).
const char* const kOk = "0\t\n";
const char* const kRefused = "1\t\n";

// The HTTP status is 200 even for a refusal sent this way, so the client has to look at the first
// field.
Response text(const std::string& body) {
    return Response{200, "text/plain; charset=Shift_JIS", body};
}
// For errors at the HTTP level. The body still reads as a refusal to a client that looks only
// there.
Response status(int s) {
    return Response{s, "text/plain; charset=Shift_JIS", kRefused};
}

// A statement that finalizes itself.
struct Stmt {
    // Stays null when the SQL cannot be prepared. step() then reports an error, and finalizing
    // null does nothing.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    // Text is bound as a blob, so cp932 bytes are stored unchanged and compared byte by byte.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which allows a temporary string as the
    // argument.
    Stmt& bind(int i, const std::string& v) {
        sqlite3_bind_blob(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind(int i, int64_t v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    int step() { return s ? sqlite3_step(s) : SQLITE_ERROR; }
    // SQLite's pointer lasts only until the next step or the finalize, hence the copy.
    std::string blob(int col) {
        const void* p = sqlite3_column_blob(s, col);
        return std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, col)));
    }
    int64_t integer(int col) { return sqlite3_column_int64(s, col); }
};

// Accepts several statements in one string and stops at the first that fails.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Printable ASCII without the blank, so an ID contains no tab, newline or zero byte.
bool validId(const std::string& id) {
    if (id.empty() || id.size() > 15) return false;
    for (char c : id)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

// Other byte values are allowed. A zero byte is not, because verify() joins ID and password with
// one and the joined text must have a single reading.
bool validPass(const std::string& p) {
    return !p.empty() && p.size() <= 15 && p.find('\0') == std::string::npos;
}

// Besides the characters it bounds the length, which is what keeps the later std::stoi and
// std::stoull calls in range.
bool digits(const std::string& s, size_t min, size_t max) {
    if (s.size() < min || s.size() > max) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A clear time: year (4 digits, from 1), month, day, hour, minute, second.
bool validClearTime(const std::string& s) {
    // The exact length makes the fixed offsets below valid: "20240131235959" splits into 2024, 01,
    // 31, 23, 59 and 59.
    if (!digits(s, 14, 14)) return false;
    auto n = [&](size_t at, size_t len) { return std::stoi(s.substr(at, len)); };
    // Hour, minute and second need no lower bound, as digits alone cannot give a negative number.
    return n(0, 4) >= 1 && n(4, 2) >= 1 && n(4, 2) <= 12 && n(6, 2) >= 1 && n(6, 2) <= 31 && n(8, 2) <= 23 &&
           n(10, 2) <= 59 && n(12, 2) <= 59;
}

// Pure ASCII, which is the same in cp932, so it goes out without conversion.
const char* const kPageHead = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"Shift_JIS\">"
                              "<title>ZELVOR</title></head><body>\n";

// Page texts are written here as UTF-8 and sent in cp932 like everything
// the game shows; iconv is glibc's.
std::string toCp932(const std::string& utf8);

} // namespace

} // namespace zserver

#include <iconv.h>

namespace zserver {
namespace {
std::string toCp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // Without a converter the text is returned in UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    // More room than needed, since a character takes no more bytes in cp932 than in UTF-8.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // iconv lowers `outLeft` by what it writes. One three-byte kana gets a buffer of 22, leaves 20
    // and so yields 2 bytes.
    out.resize(out.size() - outLeft);
    return out;
}
} // namespace

// Checks the byte structure, not whether each pair is an assigned character. Control characters
// are refused, so a nickname that passes cannot break the tab-separated AUTH reply.
bool validCp932(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        // These ranges start a two-byte character. Bytes from 0xA1 to 0xDF are single half-width
        // katakana and pass on their own.
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            // A lead byte at the very end would swallow the byte that follows the text in a page,
            // such as the "<" of a tag.
            if (i + 1 >= s.size()) return false;
            const auto t = static_cast<unsigned char>(s[i + 1]);
            if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
            // The second byte must not be judged by itself: in 0x83 0x5C it has the value of a
            // backslash.
            ++i;
        } else if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b > 0xFC) {
            return false;
        }
    }
    return true;
}

Service::Service(ServiceConfig cfg) : m_cfg(std::move(cfg)) {}

Service::~Service() {
    if (m_db) sqlite3_close(m_db);
}

// The order matters: libsodium must be initialized before it is asked for random bytes, and the
// tables need the open connection. After a failure the handle stays in m_db for the destructor to
// close.
bool Service::open(std::string* why) {
    if (sodium_init() < 0) {
        *why = "libsodium cannot start";
        return false;
    }
    // A new key for each open, so the tags verify() remembers mean nothing outside this run.
    randombytes_buf(m_cacheKey, sizeof m_cacheKey);
    if (sqlite3_open_v2(m_cfg.dbFile.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *why = "the database cannot be opened: " + std::string(m_db ? sqlite3_errmsg(m_db) : "?");
        return false;
    }
    // If another connection holds the database lock, SQLite retries for up to 10 seconds before it
    // fails.
    sqlite3_busy_timeout(m_db, 10000);
    // An in-memory database has no log file, so it skips this step.
    if (m_cfg.dbFile != ":memory:" && !exec(m_db, "PRAGMA journal_mode=WAL")) {
        *why = "the database cannot use a write-ahead log";
        return false;
    }
    // IF NOT EXISTS makes this harmless on a database that is already set up. The primary keys
    // carry logic: createAccount() finds duplicates through one, and the upserts in commitImage()
    // and rank() need theirs as the conflict target.
    if (!exec(
            m_db,
            "PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS accounts(id BLOB PRIMARY KEY, hash TEXT NOT NULL, nick BLOB NOT NULL,"
            " created INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS images(id BLOB PRIMARY KEY, data BLOB NOT NULL,"
            " updated INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS ranks(id BLOB NOT NULL, stage INTEGER NOT NULL, sc TEXT NOT NULL,"
            " comment BLOB NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(id, stage));"
            "CREATE INDEX IF NOT EXISTS ranks_stage ON ranks(stage, sc);")) {
        *why = std::string("the database cannot be set up: ") + sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

// Paths must match exactly. A known path with the wrong method gets 405, and an unknown path gets
// 404.
Response Service::handle(const Request& req) {
    if (req.path == "/personal/kzfile.php" || req.path == "/personal/rank2.php") {
        if (req.method != "POST") return status(405);
        return req.path == "/personal/kzfile.php" ? storage(req) : rank(req);
    }
    if (req.path == "/personal/entry.php") {
        if (req.method != "GET" && req.method != "POST") return status(405);
        return entryPage(req);
    }
    if (req.path == "/personal/" || req.path == "/personal") {
        if (req.method != "GET") return status(405);
        return startPage();
    }
    return status(404);
}

// Returns the nickname on success and nothing otherwise, without telling which check failed. It
// takes the three mutexes one after another, never two together, and holds none while the password
// is hashed, so a slow hash does not block other requests.
std::optional<std::string> Service::verify(const std::string& id, const std::string& pass,
                                           const std::string& peer) {
    // Malformed credentials leave before the counters are touched, so they do not count as
    // failures.
    if (!validId(id) || !validPass(pass)) return std::nullopt;
    const auto now = Clock::now();
    const auto window = std::chrono::seconds(m_cfg.failureWindowSeconds);
    unsigned char tag[32];
    // The zero byte keeps "ab" with "c" apart from "a" with "bc". Only the keyed hash of the pair
    // is remembered, so the map holds no clear password.
    const std::string both = id + '\0' + pass;
    crypto_generichash(tag, sizeof tag, reinterpret_cast<const unsigned char*>(both.data()), both.size(),
                       m_cacheKey, sizeof m_cacheKey);
    const std::string key(reinterpret_cast<char*>(tag), sizeof tag);
    bool cached = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One map holds both counters, and the prefixes keep an ID from colliding with an address.
        // Either counter alone is enough to refuse.
        for (const std::string& k : {"i:" + id, "a:" + peer}) {
            auto f = m_failures.find(k);
            if (f == m_failures.end()) continue;
            // The window runs from the first failure, not the latest. Attempts refused here return
            // before they are counted, so they do not prolong the block.
            if (now - f->second.since > window)
                m_failures.erase(f);
            else if (f->second.count >= m_cfg.failuresAllowed)
                return std::nullopt;
        }
        auto v = m_verified.find(key);
        // A recent success with the same ID and password spares the costly hash. Success renews
        // the time stamp below, so frequent logins stay remembered beyond ten minutes.
        if (v != m_verified.end() && now - v->second < std::chrono::minutes(10)) cached = true;
    }
    std::string hash, nick;
    {
        std::lock_guard<std::mutex> lock(m_dbMutex);
        // Read even for a remembered login: the account must still exist, and its nickname is the
        // return value.
        Stmt q(m_db, "SELECT hash, nick FROM accounts WHERE id = ?");
        q.bind(1, id);
        if (q.step() == SQLITE_ROW) {
            hash = q.blob(0);
            nick = q.blob(1);
        }
    }
    bool ok = false;
    if (cached && !hash.empty()) {
        ok = true;
    } else if (!hash.empty() && hash.size() < crypto_pwhash_STRBYTES) {
        // A few hashes at a time: each takes its memory, and a flood of
        // logins must not exhaust the machine.
        std::unique_lock<std::mutex> lock(m_hashMutex);
        // createAccount() shares this counter, so logins and registrations together run at most
        // four hashes.
        m_hashCv.wait(lock, [this] { return m_hashing < 4; });
        ++m_hashing;
        lock.unlock();
        // The verify function expects a zero-terminated string. The stored hash is shorter than
        // the zero-filled array, so a terminator remains after the copy.
        char str[crypto_pwhash_STRBYTES] = {};
        std::memcpy(str, hash.data(), hash.size());
        ok = crypto_pwhash_str_verify(str, pass.data(), pass.size()) == 0;
        // Taken again only to give the slot back and wake one waiter.
        lock.lock();
        --m_hashing;
        m_hashCv.notify_one();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown ID is counted just like a wrong password.
    if (!ok) {
        for (const std::string& k : {"i:" + id, "a:" + peer}) {
            Failures& f = m_failures[k];
            // A count of zero marks a fresh entry, and only then does the window start.
            if (f.count == 0) f.since = now;
            ++f.count;
        }
        return std::nullopt;
    }
    // Emptying the map bounds its memory. The only cost is that the next login of each user is
    // hashed again.
    if (m_verified.size() > 100000) m_verified.clear();
    m_verified[key] = now;
    return nick;
}

// The messages in `why` are UTF-8, and entryPage() converts them for display.
bool Service::createAccount(const std::string& id, const std::string& pass, const std::string& nick,
                            std::string* why) {
    if (!validId(id)) {
        *why = "IDは1〜15文字の半角英数字と記号です";
        return false;
    }
    if (!validPass(pass)) {
        *why = "パスワードは1〜15文字です";
        return false;
    }
    // The length is in bytes: 16 hold eight two-byte characters, which agrees with the maxlength
    // of 8 in the form.
    if (nick.empty() || nick.size() > 16 || !validCp932(nick)) {
        *why = "ニックネームは1〜16バイトです";
        return false;
    }
    char str[crypto_pwhash_STRBYTES];
    {
        std::unique_lock<std::mutex> lock(m_hashMutex);
        m_hashCv.wait(lock, [this] { return m_hashing < 4; });
        ++m_hashing;
    }
    // Runs without a lock, since it is slow by design. The result contains its own salt and cost
    // settings, so no further column is needed to verify it.
    const int rc = crypto_pwhash_str(str, pass.data(), pass.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     m_cfg.hashMemoryBytes);
    {
        // The slot goes back before `rc` is looked at. Returning first would lose it for good, and
        // after four failures every login would wait.
        std::lock_guard<std::mutex> lock(m_hashMutex);
        --m_hashing;
        m_hashCv.notify_one();
    }
    if (rc != 0) {
        *why = "サーバーの資源が足りません";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_dbMutex);
    // No lookup comes first: the primary key settles duplicates within the insert, even for two
    // registrations at the same moment.
    Stmt q(m_db, "INSERT INTO accounts(id, hash, nick, created) VALUES(?, ?, ?, strftime('%s','now'))");
    q.bind(1, id).bind(2, std::string(str)).bind(3, nick);
    if (q.step() != SQLITE_DONE) {
        *why = "このIDは使われています";
        return false;
    }
    return true;
}

// Appends a piece and checks as far as whole records reach. A record is a name, a zero byte, a
// four-byte length and that many bytes of data. False means the upload is broken and the caller
// must drop it; true with *done false means more is expected.
bool Service::addChunk(Upload& u, const std::string& chunk, bool* done) {
    *done = false;
    // The limit holds after each append, so this subtraction cannot wrap, and it avoids a sum that
    // could.
    if (chunk.size() > m_cfg.maxImageBytes - u.data.size()) return false;
    u.data += chunk;
    // Walk over every record that is now whole.
    while (u.boundary < u.data.size()) {
        if (u.records >= kRecords) return false; // bytes after the last record
        // The boundary is the start of the first record not yet whole, so a later piece resumes
        // here without checking the earlier ones again.
        const size_t at = u.boundary;
        const size_t zero = u.data.find('\0', at);
        // The name may still be arriving. It can have at most 64 bytes, so 64 pending bytes may
        // wait and 65 are refused.
        if (zero == std::string::npos) return u.data.size() - at <= 64;
        const size_t nameLen = zero - at;
        if (nameLen == 0 || nameLen > 64) return false;
        for (size_t i = at; i < zero; ++i)
            if (static_cast<unsigned char>(u.data[i]) < 0x21 || static_cast<unsigned char>(u.data[i]) > 0x7E)
                return false;
        // The zero byte and the length take five bytes. Until they are all here the length cannot
        // be read.
        if (u.data.size() < zero + 5) return true;
        // The most significant byte comes first: 00 00 01 02 gives 258.
        uint32_t len = 0;
        for (size_t k = 0; k < 4; ++k)
            len = (len << 8) | static_cast<unsigned char>(u.data[zero + 1 + k]);
        // Refuses an impossible length at once, before the upload waits for data that could never
        // fit.
        if (len > m_cfg.maxImageBytes) return false;
        // A record at 10 with the name "abc" has its zero at 13. With 5 bytes of data it ends at
        // 13 + 5 + 5 = 23, where the next one starts.
        const size_t end = zero + 5 + len;
        if (end > u.data.size()) return true;
        u.boundary = end;
        ++u.records;
    }
    *done = u.records == kRecords && u.boundary == u.data.size();
    return true;
}

// Insert and replace are a single statement, so a failure leaves the previous image intact.
bool Service::commitImage(const std::string& id, const std::string& data) {
    std::lock_guard<std::mutex> lock(m_dbMutex);
    Stmt q(m_db, "INSERT INTO images(id, data, updated) VALUES(?, ?, strftime('%s','now'))"
                 " ON CONFLICT(id) DO UPDATE SET data = excluded.data, updated = excluded.updated");
    q.bind(1, id).bind(2, data);
    return q.step() == SQLITE_DONE;
}

// Returns the record that starts exactly at `offset`, header included. It reads through a blob
// handle, so only record headers and the wanted record are loaded, not the whole image. The lock
// is held throughout, so commitImage() cannot replace the image during the walk.
std::optional<std::string> Service::readRecord(const std::string& id, uint64_t offset) {
    std::lock_guard<std::mutex> lock(m_dbMutex);
    Stmt q(m_db, "SELECT rowid FROM images WHERE id = ?");
    q.bind(1, id);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(m_db, "main", "images", "data", q.integer(0), 0, &blob) != SQLITE_OK)
        return std::nullopt;
    const uint64_t size = static_cast<uint64_t>(sqlite3_blob_bytes(blob));
    std::optional<std::string> out;
    // Hop from record to record: an offset must be where one starts.
    uint64_t at = 0;
    // The largest header: 64 bytes of name, the zero byte and four of length.
    char head[64 + 5];
    while (at < size && at <= offset) {
        // Near the end of the image fewer bytes remain, and reading past the end would be an
        // error.
        const int n = static_cast<int>(std::min<uint64_t>(sizeof head, size - at));
        if (sqlite3_blob_read(blob, head, n, static_cast<int>(at)) != SQLITE_OK) break;
        const void* z = std::memchr(head, 0, static_cast<size_t>(n));
        if (!z) break;
        const size_t nameLen = static_cast<size_t>(static_cast<const char*>(z) - head);
        // The length field must lie inside what was read, or the loop below would use bytes that
        // were never filled.
        if (nameLen + 5 > static_cast<size_t>(n)) break;
        uint32_t len = 0;
        for (size_t k = 0; k < 4; ++k)
            len = (len << 8) | static_cast<unsigned char>(head[nameLen + 1 + k]);
        // A first record with a 3-byte name and 5 bytes of data ends at 0 + 3 + 5 + 5 = 13. Offset
        // 13 then finds the second record, while offset 7 is passed over and gives nothing.
        const uint64_t end = at + nameLen + 5 + len;
        if (end > size) break;
        if (at == offset) {
            std::string rec(static_cast<size_t>(end - at), '\0');
            if (sqlite3_blob_read(blob, rec.data(), static_cast<int>(rec.size()), static_cast<int>(at)) ==
                SQLITE_OK)
                out = std::move(rec);
            break;
        }
        at = end;
    }
    // Reached from each break above, so the handle is closed whether or not a record was found.
    sqlite3_blob_close(blob);
    return out;
}

// The order of checks shapes the replies: a form that cannot be read or lacks a field gets 400,
// while failed credentials and unusable commands get a refusal with status 200.
Response Service::storage(const Request& req) {
    auto form = parseForm(req.body);
    if (!form) return status(400);
    // Returns a pointer so that a missing field differs from an empty one. It points into `form`
    // and is valid only as long as that is.
    auto get = [&](const char* k) -> const std::string* {
        auto it = form->find(k);
        return it == form->end() ? nullptr : &it->second;
    };
    const std::string *id = get("id"), *pass = get("pass"), *apl = get("apl"), *cmd = get("cmd"),
                      *prm = get("prm");
    if (!id || !pass || !apl || !cmd || !prm) return status(400);
    auto nick = verify(*id, *pass, req.peer);
    if (!nick) return text(kRefused);
    // Answered before `apl` is compared, so a login check works with any value there.
    if (*cmd == "AUTH") return text("0\t" + *nick + "\t\n");
    if (*apl != "zelvor") return text(kRefused);
    if (*cmd == "WRITE") {
        const std::string* data = get("data");
        if (!data) return text(kRefused);
        // Held for the whole write, the database commit included. verify() locks the same mutex,
        // so it has to be finished by this point.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = Clock::now();
        if (*prm == "CREATE") {
            // Uploads left unfinished for long are given up.
            for (auto it = m_uploads.begin(); it != m_uploads.end();)
                it =
                    now - it->second.touched > std::chrono::minutes(30) ? m_uploads.erase(it) : std::next(it);
            // A user who already has an upload pending may restart it even when the table is full,
            // since that adds no entry.
            if (!m_uploads.count(*id) && m_uploads.size() >= m_cfg.maxPendingUploads) return status(503);
            Upload& u = m_uploads[*id];
            // A new CREATE discards whatever the same user had sent before.
            u = Upload{};
            u.touched = now;
            bool done = false;
            // Empty data is fine here and merely opens the upload for the ADD commands that
            // follow.
            if (!data->empty() && !addChunk(u, *data, &done)) {
                m_uploads.erase(*id);
                return text(kRefused);
            }
            return text(kOk);
        }
        if (*prm == "ADD") {
            auto it = m_uploads.find(*id);
            if (it == m_uploads.end()) return text(kRefused);
            // Counts the bytes of all users' uploads, this one included, to cap the memory they
            // hold together.
            size_t pending = 0;
            for (const auto& [who, u] : m_uploads)
                pending += u.data.size();
            // The min keeps the unsigned subtraction from wrapping. With a cap of 100 and 90
            // pending, a piece of 11 exceeds the remaining 10 and gets 503.
            if (data->size() > m_cfg.maxPendingBytes - std::min(pending, m_cfg.maxPendingBytes)) {
                m_uploads.erase(it);
                return status(503);
            }
            bool done = false;
            if (!addChunk(it->second, *data, &done)) {
                m_uploads.erase(it);
                return text(kRefused);
            }
            // Only an accepted piece renews the time, which the 30-minute cleanup in CREATE goes
            // by.
            it->second.touched = now;
            if (done) {
                // The upload is removed whether or not the commit succeeds, so after a 500 the
                // client has to begin again with CREATE.
                const bool ok = commitImage(*id, it->second.data);
                m_uploads.erase(it);
                if (!ok) return status(500);
            }
            return text(kOk);
        }
        return text(kRefused);
    }
    if (*cmd == "READ") {
        // "P0" asks for the record at offset 0. At most 12 digits are let through, so std::stoull
        // cannot overflow.
        if (prm->size() < 2 || (*prm)[0] != 'P' || !digits(prm->substr(1), 1, 12)) return text(kRefused);
        auto rec = readRecord(*id, std::stoull(prm->substr(1)));
        if (!rec) return text(kRefused);
        // The record follows the first tab as raw bytes, and no closing tab or newline is added.
        return text("0\t" + *rec);
    }
    return text(kRefused);
}

// Stores a clear time if it beats the player's earlier one, then replies with the number of
// entries for the stage and the player's place.
Response Service::rank(const Request& req) {
    auto form = parseForm(req.body);
    if (!form) return status(400);
    // A missing field reads as empty. The checks below refuse that for all but the comment, which
    // may be empty.
    auto get = [&](const char* k) -> std::string {
        auto it = form->find(k);
        return it == form->end() ? std::string() : it->second;
    };
    const std::string id = get("id"), pass = get("pa"), st = get("st"), sc = get("sc"), comment = get("v0");
    // The cheap checks run before verify(), so a malformed entry costs no hash. digits() stands
    // before std::stoi in the chain, which therefore sees one to four digits and cannot throw.
    if (get("ap") != "zelvor" || !digits(st, 1, 4) || std::stoi(st) < 1 || !validClearTime(sc) ||
        comment.size() > 64 || !validCp932(comment))
        return text(kRefused);
    if (!verify(id, pass, req.peer)) return text(kRefused);
    const int stage = std::stoi(st);
    // Covers both statements, so no other entry can slip in between storing the time and counting
    // places.
    std::lock_guard<std::mutex> lock(m_dbMutex);
    {
        // One entry per player and stage: the best time stays.
        Stmt q(m_db, "INSERT INTO ranks(id, stage, sc, comment, at) VALUES(?, ?, ?, ?, strftime('%s','now'))"
                     " ON CONFLICT(id, stage) DO UPDATE SET sc = excluded.sc, comment = excluded.comment,"
                     " at = excluded.at WHERE excluded.sc < ranks.sc");
        // Times are always 14 digits, so comparing bytes is comparing dates. An equal or later
        // time leaves the whole row alone, the old comment included.
        q.bind(1, id).bind(2, stage).bind(3, sc).bind(4, comment);
        // SQLite also reports SQLITE_DONE when the WHERE skips the update, so a slower time is no
        // error.
        if (q.step() != SQLITE_DONE) return status(500);
    }
    // The place comes from the stored best time, not the one just sent. With times 1, 2 and 2, a
    // player holding a 2 has one better entry: the reply gives 3 entries and place 2, and equal
    // times share it.
    Stmt q(m_db, "SELECT (SELECT COUNT(*) FROM ranks WHERE stage = ?1),"
                 " (SELECT COUNT(*) FROM ranks WHERE stage = ?1 AND sc < (SELECT sc FROM ranks WHERE id = ?2"
                 " AND stage = ?1)) + 1");
    q.bind(1, stage).bind(2, id);
    if (q.step() != SQLITE_ROW) return status(500);
    return text("0\t" + std::to_string(q.integer(0)) + "\t" + std::to_string(q.integer(1)) + "\n");
}

// GET shows the form alone. POST first tries to register, then shows the outcome above the same
// form.
Response Service::entryPage(const Request& req) {
    std::string body = kPageHead;
    body += toCp932("<h1>ZELVOR ID新規取得</h1>\n");
    if (req.method == "POST") {
        auto form = parseForm(req.body);
        // This message stays if the form cannot be parsed. Otherwise createAccount() replaces it
        // when it refuses.
        std::string why = "入力が正しくありません";
        bool ok = false;
        if (form) {
            auto get = [&](const char* k) {
                auto it = form->find(k);
                return it == form->end() ? std::string() : it->second;
            };
            ok = createAccount(get("id"), get("pass"), get("nick"), &why);
            // The ID is escaped because validId() allows characters such as "<". It is plain
            // ASCII, so it needs no conversion.
            if (ok) body += toCp932("<p id=\"result\">登録しました: ") + htmlEscape(get("id")) + "</p>\n";
        }
        if (!ok) body += "<p id=\"result\">" + toCp932(why) + "</p>\n";
    }
    body += toCp932(
        "<form method=\"post\" action=\"/personal/entry.php\" accept-charset=\"Shift_JIS\">\n"
        "<p><label>ID <input name=\"id\" maxlength=\"15\" required></label></p>\n"
        "<p><label>パスワード <input name=\"pass\" type=\"password\" maxlength=\"15\" required></label></p>\n"
        "<p><label>ニックネーム <input name=\"nick\" maxlength=\"8\" required></label></p>\n"
        "<p><button type=\"submit\">登録</button></p>\n</form>\n"
        "<p><a href=\"/personal/\">ランキング</a></p>\n</body></html>\n");
    return Response{200, "text/html; charset=Shift_JIS", body};
}

// Builds all the tables in one pass: rows come sorted by stage and time, and a change of stage
// closes one table and opens the next.
Response Service::startPage() {
    std::string body = kPageHead;
    body += toCp932("<h1>ZELVOR ランキング</h1>\n<p><a href=\"/personal/entry.php\">ID新規取得</a></p>\n");
    std::lock_guard<std::mutex> lock(m_dbMutex);
    Stmt q(m_db, "SELECT r.stage, r.sc, a.nick, r.comment FROM ranks r JOIN accounts a ON a.id = r.id"
                 " ORDER BY r.stage, r.sc LIMIT 10000");
    // -1 means no table is open yet. rank() stores stages from 1 upward, so it cannot match a real
    // one.
    int stage = -1, place = 0;
    while (q.step() == SQLITE_ROW) {
        if (q.integer(0) != stage) {
            if (stage >= 0) body += "</table>\n";
            stage = static_cast<int>(q.integer(0));
            place = 0;
            body +=
                toCp932("<h2>ステージ " + std::to_string(stage) +
                        "</h2>\n<table border=\"1\">\n"
                        "<tr><th>順位</th><th>ニックネーム</th><th>クリア時刻</th><th>コメント</th></tr>\n");
        }
        // The slices below rely on the 14 digits that rank() checked before storing:
        // "20240131235959" becomes "2024/01/31 23:59:59".
        const std::string sc = q.blob(1);
        const std::string when = sc.substr(0, 4) + "/" + sc.substr(4, 2) + "/" + sc.substr(6, 2) + " " +
                                 sc.substr(8, 2) + ":" + sc.substr(10, 2) + ":" + sc.substr(12, 2);
        // Nickname and comment are already cp932, so they are escaped but not converted.
        // Converting them as UTF-8 would garble them.
        body += "<tr><td>" + std::to_string(++place) + "</td><td>" + htmlEscape(q.blob(2)) + "</td><td>" +
                when + "</td><td>" + htmlEscape(q.blob(3)) + "</td></tr>\n";
    }
    // Closes the last table, or says that there are no records if the loop never opened one.
    if (stage >= 0)
        body += "</table>\n";
    else
        body += toCp932("<p>まだ記録がありません</p>\n");
    body += "</body></html>\n";
    return Response{200, "text/html; charset=Shift_JIS", body};
}

} // namespace zserver
