// The game's online client against the real zelvor-server on loopback, over
// TLS with a certificate made for the test, and against a hostile peer.
#include "game/MainCanvas.h"
#include "persistence/Online.h"
#include "platform/MemoryPlatform.h"
#include "shell/CurlHttp.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

// The children started by run inherit this environment unchanged.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A folder of the test's own, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/zelvor-online-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // local array and not a pointer to a literal.
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing out of a destructor; a folder
        // that can't be removed is simply left behind.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Starts argv[0] through PATH. Without pidOut it waits and returns the exit code, or -1 when the
// child could not start or was ended by a signal. With pidOut it returns 0 once the child is
// spawned, and the caller has to reap it. With outFd the caller also owns the read end of a pipe
// on the child's stdout. Callers here pass both together, because waiting before the pipe is
// drained could block forever once the pipe is full.
int run(const std::vector<std::string>& argv, int* outFd = nullptr, pid_t* pidOut = nullptr,
        bool quiet = false) {
    std::vector<char*> args;
    // The pointers borrow the strings in argv, which outlive the spawn call. The exec interface
    // takes non-const pointers and needs the null entry at the end.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int pipeFd[2] = {-1, -1};
    if (outFd) {
        // Close-on-exec keeps both pipe ends out of the child, while the dup2 copy on descriptor 1
        // loses the flag and survives. A stray write end in some other child would keep the reader
        // from ever seeing the end of the output.
        if (pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
        // Only stderr is dropped here. Without quiet, a child whose stdout is piped still writes
        // its errors to the test's own stderr.
        if (quiet) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (outFd) {
        // The parent has to drop its write end, or reads from the pipe would never report end of
        // file after the child exits.
        close(pipeFd[1]);
        *outFd = pipeFd[0];
    }
    if (rc != 0) return -1;
    if (pidOut) {
        *pidOut = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The real service as a child process on an ephemeral port.
struct Server {
    // -1 stands for no child; kill puts it back, so stopping twice does no harm.
    pid_t pid = -1;
    int port = 0;
    // Blocks until the server has printed its first line, so a true result means it has announced
    // its port. Calling it again with the same folder starts a new process on the same service.db,
    // usually with another port.
    bool start(const fs::path& dir, bool tls) {
        std::vector<std::string> argv = {
            ZELVOR_SERVER_EXE, "--db", (dir / "service.db").string(), "--listen", "127.0.0.1:0",
            "--hash-memory",   "8"};
        if (tls) {
            // Entries that begin with a dash are option names and go in as they are; the others
            // are file names and get the folder in front.
            for (const char* a : {"--cert", "cert.pem", "--key", "key.pem"})
                argv.push_back(a[0] == '-' ? a : (dir / a).string());
        } else {
            argv.push_back("--plain");
        }
        int fd = -1;
        if (run(argv, &fd, &pid) != 0) return false;
        std::string line;
        char c;
        // Reads byte by byte so that it stops right at the newline. If the server exits early,
        // read returns 0 and the short line fails the check below.
        while (read(fd, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(fd);
        const size_t colon = line.rfind(':');
        if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) return false;
        port = std::stoi(line.substr(colon + 1));
        return true;
    }
    // Waits for the process to end before returning, so a later start on the same database never
    // overlaps with the old process.
    void kill(int sig = SIGTERM) {
        // The guard matters beyond saving work: a signal sent to pid -1 goes to every process the
        // user may signal, and pid 0 means the test's own process group.
        if (pid <= 0) return;
        ::kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    ~Server() { kill(); }
};

bool makeCertificate(const fs::path& dir) {
    // The certificate is self-signed, so the same cert.pem serves as the server's certificate and
    // as the CA file the clients are given. -nodes leaves the key without a passphrase, since
    // nobody is there to type one.
    return run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", (dir / "key.pem").string(), "-out", (dir / "cert.pem").string(), "-days",
                "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"}) == 0;
}

// The game's platform with files in memory and HTTP through the desktop
// game's curl transport.
class NetPlatform : public MemoryPlatform {
  public:
    // Tests change these between calls, for example caFile to choose what is trusted and
    // totalTimeoutMs to cut off slow replies.
    CurlHttpOptions http;
    // Called on the posting thread before the request leaves, so a test can inspect the body or
    // stop the server at an exact request.
    std::function<void(const std::string& url, const Bytes& body)> beforePost;
    int posts = 0;
    // One entry per post, failed ones included. There is no lock, so one platform must not be used
    // from two threads at once.
    std::vector<double> latencyMs;
    HttpReply httpPost(const std::string& url, const Bytes& body, const std::string& type,
                       size_t cap) override {
        ++posts;
        if (beforePost) beforePost(url, body);
        const auto t0 = std::chrono::steady_clock::now();
        HttpReply r = curlHttpPost(url, body, type, cap, http);
        latencyMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        return r;
    }
    // Indexing creates an empty entry when the file is absent. To check that a file does not
    // exist, use files.count instead.
    Bytes& file(const std::string& name) { return files[{Area::Save, name}]; }
};

// What a browser sends when the registration form is submitted.
bool registerAccount(const std::string& base, const std::string& caFile, const std::string& id,
                     const std::string& pass, const std::string& nick) {
    CurlHttpOptions o;
    o.caFile = caFile;
    // The separators belong to the form and only the values are encoded. Sent raw, the ID
    // "a&b=c%d+e" would end at "a" and the rest would be read as another field.
    const std::string form = "id=" + online::percentEncode(id) + "&pass=" + online::percentEncode(pass) +
                             "&nick=" + online::percentEncode(nick);
    auto r = curlHttpPost(base + "/personal/entry.php", bytes(form), online::kFormType, 1 << 20, o);
    const std::string page(r.body.begin(), r.body.end());
    // The confirmation is matched as Shift_JIS bytes because the page is compared undecoded. For a
    // non-empty ID the middle search looks for an empty string, which is found at once.
    return r.transportOk && r.status == 200 && page.find("result") != std::string::npos &&
           page.find(id.empty() ? "\x01" : "") != std::string::npos &&
           page.find("\x93\x6f\x98\x5e\x82\xb5\x82\xdc\x82\xb5\x82\xbd") != std::string::npos; // 登録しました
}

// A page as a browser fetches it.
std::string getPage(const std::string& url, const std::string& caFile, long* status) {
    std::string body;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    // The unary plus turns the lambda into a plain function pointer, which a variadic C function
    // needs. Returning anything other than s * n would make curl abort the transfer.
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(p, s * n);
            return s * n;
        });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    *status = curl_easy_perform(c) == CURLE_OK ? 0 : -1;
    // status ends as the HTTP code when the transfer worked, and stays -1 when it did not.
    if (*status == 0) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(c);
    return body;
}

const std::string kNick = "\x83\x5c\x83\x8b\x83\x6f"; // ソルバ: trail bytes 0x5C among them
// ID and password are built from the characters that form encoding treats specially, so a value
// sent without encoding would not match the account.
const std::string kId = "a&b=c%d+e";
const std::string kPass = "pw+&=%x";

class Online : public ::testing::Test {
  public:
    // Members are destroyed in reverse order, so the server is stopped before the folder with its
    // database and certificate goes away.
    TempDir dir;
    Server server;
    std::string base;
    std::string ca;

    // The order is fixed: the server needs the certificate files, the base address needs the port
    // known after the start, and registering needs the running server.
    void SetUp() override {
        ASSERT_TRUE(makeCertificate(dir.path));
        ca = (dir.path / "cert.pem").string();
        ASSERT_TRUE(server.start(dir.path, true));
        base = "https://localhost:" + std::to_string(server.port);
        ASSERT_TRUE(registerAccount(base, ca, kId, kPass, kNick));
    }

    // Ticks the timer, up to 10 times, until the title state is reached. The helper returns void
    // because ASSERT macros need that; a failure returns from the helper only and does not stop
    // the calling test.
    static void boot(MainCanvas& mc, NetPlatform& p) {
        mc._wm_size(432, 768);
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i) {
            p.advance(16);
            mc.wm_timer();
        }
        ASSERT_EQ(mc.m_iState, 2);
    }
    // Fixes the random state from seed, then ticks until the game has left the preparing state.
    // When the canvas waits for a paint or wants one, the loop supplies it, and endPaint is called
    // only if beginPaint agreed.
    static void newGame(MainCanvas& mc, NetPlatform& p, int32_t seed) {
        mc.m_sba[sba::timeScale] = 6;
        mc.m_rnd.type = seed;
        ASSERT_TRUE(mc.prepareNewGame(100, 256, false));
        mc.m_bStartContinue = false;
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i) {
            p.advance(16);
            mc.wm_timer();
            if (mc.m_bWaitingPaint || mc.m_bRepaint)
                if (mc.beginPaint()) mc.endPaint();
        }
        ASSERT_EQ(mc.m_iState, 15);
        for (int h = 0; h < 5; ++h)
            mc.nextFrame(3600000, true);
    }
    // Fills in the service and the login fields but does not log in; the caller does that with
    // auth. The CA file is set first, so the requests that follow trust the test server.
    void connect(MainCanvas& mc, NetPlatform& p, const std::string& id, const std::string& pass) {
        p.http.caFile = ca;
        std::string why;
        ASSERT_TRUE(mc.setOnlineService(base, &why)) << why;
        // Clearing the full 15 bytes first keeps the tail of a longer earlier value from staying
        // behind a shorter one. Longer input is cut at 15 bytes.
        std::memset(mc.LoginID, 0, 15);
        std::memset(mc.LoginPass, 0, 15);
        std::memcpy(mc.LoginID, id.data(), std::min<size_t>(id.size(), 15));
        std::memcpy(mc.LoginPass, pass.data(), std::min<size_t>(pass.size(), 15));
    }
};

TEST_F(Online, LoginUploadDownloadAndRankEndToEnd) {
    // Lives outside the inner block so that the second machine can be compared with it after the
    // first platform is gone.
    Bytes uploaded;
    {
        NetPlatform a;
        MainCanvas mc{a};
        boot(mc, a);
        newGame(mc, a, 11);
        ASSERT_TRUE(mc.saveGame(false)) << mc.m_sSaveError;
        uploaded = a.file("savedata_256.bin");

        // A wrong password is refused and remembered nowhere.
        connect(mc, a, kId, "wrong");
        EXPECT_FALSE(mc.auth());
        EXPECT_FALSE(mc.m_bLogin);
        // Saving the settings right after the refused login gives a wrongly remembered password
        // its chance to show up in secrets.
        mc.saveStat();
        EXPECT_TRUE(a.secrets.empty());
        EXPECT_FALSE(mc.sendSaveOnline());
        EXPECT_EQ(mc.m_sMsg._toCP(), J_String::fromUtf8("通信に失敗しました")._toCP());

        connect(mc, a, kId, kPass);
        ASSERT_TRUE(mc.auth()) << mc.m_sOnlineError;
        EXPECT_EQ(mc.m_sNickName, kNick);
        EXPECT_EQ(a.secrets[kId], kPass);
        for (size_t i = 16; i < 63; ++i)
            ASSERT_EQ(a.file("savedata_0.bin")[i], 0) << "the password never goes into the file";
        ASSERT_TRUE(mc.sendSaveOnline()) << mc.m_sOnlineError;

        // An edit of the login after logging in is a logout.
        mc.LoginPass[0] = 'q';
        EXPECT_FALSE(mc.sendSaveOnline());
        EXPECT_FALSE(mc.m_bLogin);
        // Puts the first letter of the password back, so the fields match the account again for
        // the ranking calls below.
        mc.LoginPass[0] = 'p';

        // The ranking: the nickname, one submission, the rank the service
        // computed.
        EXPECT_EQ(mc.rankingName()._toCP(), kNick);
        mc.m_sba[sba::stage] = 1;
        // The & would break an unencoded form field, and the tag would show up as markup on an
        // unescaped page. The start page is checked for both further down.
        mc.m_sRankComment = J_String("&v0=x <b>");
        const int before = a.posts;
        EXPECT_TRUE(mc.sendRank()) << mc.m_sOnlineError;
        EXPECT_EQ(mc.m_sRankResult._toCP(), J_String::fromUtf8("1 人中 1 位")._toCP());
        EXPECT_EQ(mc.m_iState, 19);
        EXPECT_EQ(mc.m_la[la::bestRanking], mc.m_la[la::funds] + mc.m_la[la::trackBook]);
        EXPECT_FALSE(mc.sendRank());
        EXPECT_EQ(a.posts, before + 1) << "a second submission sends nothing";
    }

    // Another machine: a data folder of its own.
    NetPlatform b;
    MainCanvas mc{b};
    boot(mc, b);
    connect(mc, b, kId, kPass);
    ASSERT_TRUE(mc.auth());
    ASSERT_TRUE(mc.receiveSaveOnline()) << mc.m_sOnlineError;
    EXPECT_TRUE(b.file("savedata_256.bin") == uploaded) << "byte for byte";
    EXPECT_TRUE(b.boxes.empty()) << "nothing to replace, nothing asked";

    // With a different local game the player is asked; No keeps it, Yes
    // replaces it and keeps the old one as a backup.
    Bytes local = uploaded;
    // One flipped bit makes the local save differ from the stored one while its length stays the
    // same.
    local[20] ^= 1;
    b.file("savedata_256.bin") = local;
    b.answers = {Platform::MsgResult::No};
    ASSERT_TRUE(mc.receiveSaveOnline());
    EXPECT_TRUE(b.file("savedata_256.bin") == local);
    b.answers = {Platform::MsgResult::Yes};
    ASSERT_TRUE(mc.receiveSaveOnline());
    EXPECT_TRUE(b.file("savedata_256.bin") == uploaded);
    EXPECT_TRUE(b.file("savedata_256.bin.bak") == local);

    // The start page shows the rank with what the player typed made
    // harmless; the registration page is a form.
    long status = 0;
    const std::string start = getPage(base + "/personal/", ca, &status);
    EXPECT_EQ(status, 200);
    // The nickname is compared as raw Shift_JIS bytes, which also shows that its 0x5C byte passed
    // through upload, storage and page unchanged.
    EXPECT_NE(start.find("<td>1</td><td>" + kNick + "</td>"), std::string::npos) << start;
    EXPECT_NE(start.find("&amp;v0=x &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(start.find("<b>"), std::string::npos);
    const std::string entry = getPage(base + "/personal/entry.php", ca, &status);
    EXPECT_EQ(status, 200);
    for (const char* f : {"name=\"id\"", "name=\"pass\"", "name=\"nick\"", "method=\"post\""})
        EXPECT_NE(entry.find(f), std::string::npos) << f;
    CurlHttpOptions o;
    o.caFile = ca;
    // The start page is for reading only, so a POST to it gets 405.
    EXPECT_EQ(curlHttpPost(base + "/personal/", {}, online::kFormType, 1 << 20, o).status, 405);
    EXPECT_FALSE(registerAccount(base, ca, kId, "other", "x")) << "an ID is taken once";
}

TEST_F(Online, HttpsIsVerifiedAndTheAddressIsASetting) {
    NetPlatform p;
    MainCanvas mc{p};
    boot(mc, p);
    // No service set up: nothing is sent, the pages have no address.
    EXPECT_FALSE(mc.auth());
    // The counter shows that auth gave up before making a request, and not that a request failed.
    EXPECT_EQ(p.posts, 0);
    EXPECT_EQ(mc.onlinePageUrl(0), "");
    connect(mc, p, kId, kPass);
    EXPECT_EQ(mc.onlinePageUrl(0), base + "/personal/entry.php");
    EXPECT_EQ(mc.onlinePageUrl(1), base + "/personal/");
    p.http.caFile.clear(); // the system's store does not know the test's certificate
    EXPECT_FALSE(mc.auth());
    EXPECT_TRUE(p.secrets.empty());
    // The right certificate for another name is refused too.
    p.http.caFile = ca;
    std::string why;
    ASSERT_TRUE(mc.setOnlineService("https://127.0.0.2:" + std::to_string(server.port), &why));
    EXPECT_FALSE(mc.auth());
    ASSERT_TRUE(mc.setOnlineService(base, &why));
    // The same ID and password now succeed, so they were not the reason for the refusals above.
    EXPECT_TRUE(mc.auth()) << mc.m_sOnlineError;
}

TEST_F(Online, RepeatedWrongPasswordsLockTheLogin) {
    NetPlatform p;
    p.http.caFile = ca;
    const online::Service svc{base, false};
    std::string why;
    // Ten different wrong passwords are enough to lock the account, after which the correct one is
    // refused as well.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(online::auth(p, svc, {kId, "wrong" + std::to_string(i)}, &why));
    EXPECT_FALSE(online::auth(p, svc, {kId, kPass}, &why))
        << "locked for a while, even with the right password";
    // An upload with a guessed password is refused as a login is.
    EXPECT_FALSE(online::upload(p, svc, {kId, "wrong"}, {}).ok);
}

TEST_F(Online, AKilledServerKeepsThePreviousImageAndBigRecordsAreChunked) {
    NetPlatform p;
    p.http.caFile = ca;
    online::Service svc{base, false};
    const online::Identity who{kId, kPass};
    MainCanvas mc{p};
    boot(mc, p);
    newGame(mc, p, 3);
    ASSERT_TRUE(mc.saveGame(false));
    const Bytes good = p.file("savedata_256.bin");
    // A first complete image is stored, so the big upload that follows is a replacement.
    ASSERT_TRUE(online::upload(p, svc, who, good).ok);

    // An image whose first int16 record is an array of 66 049 elements.
    std::string why;
    auto recs = save::parseImage(good, save::kRecordCount, &why);
    ASSERT_TRUE(recs);
    Bytes big;
    size_t bigRec = 0;
    // Rebuilds the image record by record. The chosen record gets generated values and the others
    // are copied element by element out of good, which therefore has to stay alive and unchanged.
    for (size_t i = 0; i < save::kRecordCount; ++i) {
        const auto& layout = save::kRecords[i];
        // 66 049 is more than 65 535, so the count does not fit in 16 bits. bigRec being set keeps
        // later records of width 2 at their own size.
        const size_t count = layout.width == 2 && bigRec == 0 ? 66049 : (*recs)[i].count(layout.width);
        if (count == 66049) bigRec = i;
        const uint8_t* d = good.data() + (*recs)[i].offset;
        save::appendRecord(big, layout, count, [&](size_t k) {
            // The remainder keeps the values within a signed 16-bit range: element 66 048 becomes
            // 6 048.
            return count == 66049 ? static_cast<int64_t>(k % 30000) : save::element(d, layout.width, k);
        });
    }
    // The ADD requests in order, by whether their data starts a record.
    std::vector<std::string> adds;
    p.beforePost = [&](const std::string&, const Bytes& body) {
        const std::string b(body.begin(), body.end());
        if (b.find("prm=ADD") == std::string::npos) return;
        // The 6 skips "&data=" itself. Sixty characters are kept, as only the encoded record name
        // at the front is compared.
        adds.push_back(b.substr(b.find("&data=") + 6, 60));
    };
    ASSERT_TRUE(online::upload(p, svc, who, big).ok);
    // Gives the index of the first ADD whose data begins with the record's name, or adds.size() if
    // there is none. The NUL after the name keeps a record from matching another whose name merely
    // starts the same way.
    auto starts = [&](size_t rec) {
        const std::string head = online::percentEncode(std::string(save::kRecords[rec].name) + '\0');
        for (size_t k = 0; k < adds.size(); ++k)
            if (adds[k].compare(0, head.size(), head) == 0) return k;
        return adds.size();
    };
    // If the big record starts at ADD 12 and the next record at ADD 14, the difference of 2 means
    // the big one was split over two requests.
    EXPECT_EQ(starts(bigRec + 1) - starts(bigRec), 2u) << "two ADD requests for 66 049 elements";
    auto got = online::download(p, svc, who, &why);
    ASSERT_TRUE(got) << why;
    EXPECT_TRUE(*got == big);

    // Killed half way through the next upload: the stored image stays whole.
    int sent = 0;
    // The hook runs before the request is sent, so 59 ADD requests have gone out when the server
    // dies on the 60th. SIGKILL leaves it no chance to tidy up.
    p.beforePost = [&](const std::string&, const Bytes& body) {
        if (std::string(body.begin(), body.end()).find("prm=ADD") != std::string::npos && ++sent == 60)
            server.kill(SIGKILL);
    };
    EXPECT_FALSE(online::upload(p, svc, who, good).ok);
    p.beforePost = nullptr;
    // The restart uses the same folder and so the same database, but the port is new, which is why
    // the base address is rebuilt.
    ASSERT_TRUE(server.start(dir.path, true));
    svc.base = "https://localhost:" + std::to_string(server.port);
    got = online::download(p, svc, who, &why);
    ASSERT_TRUE(got) << why;
    // The download has to equal the big image, not the good one whose upload was cut off and not a
    // mixture of both.
    EXPECT_TRUE(*got == big);
}

// A peer that answers every request the same bad way.
struct HostilePeer {
    // Nothing closes without a reply, and Slow promises more than it sends. Status500 carries a
    // body that would count as success, so only the status line gives it away.
    enum class Mode { Garbage, HalfRecord, Nothing, Huge, Slow, Status500 };
    Mode mode;
    int fd = -1, port = 0;
    // Written by the destructor while the accept thread and the connection threads read it.
    std::atomic<bool> stop{false};
    std::thread t;
    explicit HostilePeer(Mode m) : mode(m) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Listening starts before the thread does, so a client can connect as soon as the
        // constructor returns; the connection waits in the queue until accept takes it.
        listen(fd, 16);
        socklen_t len = sizeof a;
        // The socket was bound with port 0, so the port the system picked has to be asked for.
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        t = std::thread([this] { loop(); });
    }
    ~HostilePeer() {
        // stop is set first so that a Slow answer ends early. The shutdown wakes the accept call,
        // the loop then joins its connection threads, and only after that does the join here
        // return.
        stop = true;
        shutdown(fd, SHUT_RDWR);
        close(fd);
        t.join();
    }
    // Touched by the accept thread alone, which adds to it and later joins the entries, so it
    // needs no lock.
    std::vector<std::thread> conns;
    void loop() {
        while (!stop) {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0) break;
            conns.emplace_back([this, c] { answer(c); });
        }
        for (auto& t : conns)
            t.join();
    }
    // Serves one request per connection. The request is read to its end first, because closing a
    // socket with unread data can reset the connection and lose the reply.
    void answer(int c) {
        {
            std::string req;
            char buf[4096];
            ssize_t n;
            // Read the head and the body the length says.
            while ((n = recv(c, buf, sizeof buf, 0)) > 0) {
                req.append(buf, static_cast<size_t>(n));
                const size_t e = req.find("\r\n\r\n");
                if (e == std::string::npos) continue;
                const size_t cl = req.find("Content-Length: ");
                // The 16 is the length of "Content-Length: ". With the blank line at offset 150
                // and a length of 20, the request is complete at 174 bytes.
                const size_t len = cl == std::string::npos ? 0 : std::stoul(req.substr(cl + 16));
                if (req.size() >= e + 4 + len) break;
            }
            std::string body;
            // A login is answered properly in every mode, so that the client gets past it and
            // meets the bad replies in the transfers.
            if (req.find("cmd=AUTH") != std::string::npos) {
                const std::string r =
                    "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n0\tnick\t";
                // MSG_NOSIGNAL turns a write to a client that has hung up into an error; otherwise
                // SIGPIPE would end the whole test program.
                send(c, r.data(), r.size(), MSG_NOSIGNAL);
                close(c);
                return;
            }
            switch (mode) {
            case Mode::Garbage:
                body = "<html>hello</html>";
                break;
            case Mode::HalfRecord:
                // The explicit length keeps the zero bytes; built from the bare literal, the
                // string would end after "m_sba.bin".
                body = std::string("0\tm_sba.bin\0\0\0\0\x18\x01\x02", 19);
                break;
            case Mode::Nothing:
                break;
            case Mode::Huge:
                body = "0\t" + std::string(10 << 20, 'x');
                break;
            case Mode::Slow:
                break;
            case Mode::Status500:
                body = "0\tnick\t";
                break;
            }
            if (mode == Mode::Slow) {
                // Announces 100 bytes and sends 2, then holds the connection for up to 4 seconds.
                // That is longer than the 2 second limit the test sets, so the client's own
                // timeout has to end the wait.
                const char* head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0\t";
                send(c, head, std::strlen(head), MSG_NOSIGNAL);
                for (int i = 0; i < 40 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } else if (mode != Mode::Nothing) {
                // The length is taken from the real body, so the HTTP framing is correct and the
                // fault lies in the status or the content.
                const std::string r = std::string("HTTP/1.1 ") +
                                      (mode == Mode::Status500 ? "500 Oops" : "200 OK") +
                                      "\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
                send(c, r.data(), r.size(), MSG_NOSIGNAL);
            }
            close(c);
        }
    }
};

TEST_F(Online, AHostileServiceReplacesNothing) {
    NetPlatform p;
    MainCanvas mc{p};
    boot(mc, p);
    newGame(mc, p, 5);
    ASSERT_TRUE(mc.saveGame(false));
    connect(mc, p, kId, kPass);
    ASSERT_TRUE(mc.auth());
    const Bytes local = p.file("savedata_256.bin");
    // Keeps the Slow mode short; it has to stay below the 4 seconds for which the peer holds the
    // connection.
    p.http.totalTimeoutMs = 2000;
    using M = HostilePeer::Mode;
    for (M m : {M::Garbage, M::HalfRecord, M::Nothing, M::Huge, M::Slow, M::Status500}) {
        SCOPED_TRACE(static_cast<int>(m));
        HostilePeer peer(m);
        // The second member is true for the plain http addresses in these tests and false for the
        // https ones.
        const online::Service hostile{"http://127.0.0.1:" + std::to_string(peer.port), true};
        const online::Identity who{kId, kPass};
        std::string why;
        EXPECT_FALSE(online::download(p, hostile, who, &why));
        // (A service that acknowledges every chunk with "0" has taken the
        // upload as far as the client can tell.)
        if (m != M::HalfRecord) {
            EXPECT_FALSE(online::upload(p, hostile, who, local).ok);
        }
        EXPECT_FALSE(online::sendRank(p, hostile, who, 1, "00010101000000", "", &why));

        // Through the game, logged in to the hostile service.
        ASSERT_TRUE(mc.setOnlineService(hostile.base, &why));
        ASSERT_TRUE(mc.auth());
        // No prepared answer is left over, so no earlier Yes can agree to replacing the save.
        p.answers.clear();
        EXPECT_FALSE(mc.receiveSaveOnline());
        if (m != M::HalfRecord) {
            EXPECT_FALSE(mc.sendSaveOnline());
            EXPECT_EQ(mc.m_sMsg._toCP(), J_String::fromUtf8("通信に失敗しました")._toCP());
        }
        EXPECT_TRUE(p.file("savedata_256.bin") == local);
        // Looks the backup up with count, since file() would create the entry it is meant to find
        // missing.
        EXPECT_FALSE(p.files.count({Platform::Area::Save, "savedata_256.bin.bak"}));
    }
    // The plain address was warned about once.
    ASSERT_FALSE(p.boxes.empty());
}

TEST_F(Online, FiftyClientsAtOnce) {
    NetPlatform p;
    MainCanvas mc{p};
    boot(mc, p);
    newGame(mc, p, 9);
    ASSERT_TRUE(mc.saveGame(false));
    const Bytes image = p.file("savedata_256.bin");
    constexpr int kClients = 50, kRounds = 5;
    for (int i = 0; i < kClients; ++i)
        ASSERT_TRUE(registerAccount(base, ca, "load" + std::to_string(i), "pw" + std::to_string(i), "n"));

    // Sized before the threads start and never resized, and a thread uses only the elements at its
    // own index, so no lock is needed.
    std::vector<NetPlatform> platforms(kClients);
    std::vector<int> intact(kClients, 0), failures(kClients, 0);
    std::vector<std::thread> threads;
    const auto t0 = std::chrono::steady_clock::now();
    // i is captured by value because the loop goes on changing it. The threads only count their
    // results; the expectations are checked after the joins.
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            NetPlatform& np = platforms[static_cast<size_t>(i)];
            np.http.caFile = ca;
            const online::Service svc{base, false};
            const online::Identity who{"load" + std::to_string(i), "pw" + std::to_string(i)};
            for (int r = 0; r < kRounds; ++r) {
                Bytes mine = image;
                // Gives a different value for every client and round: client 3 in round 2 writes
                // 17, and the highest is 249, which still fits in a byte. An image handed to the
                // wrong client or left from an earlier round would not compare equal.
                mine[10 + 19] = static_cast<uint8_t>(i * kRounds + r); // a byte of the settings record
                std::string why;
                if (!online::upload(np, svc, who, mine).ok) {
                    ++failures[static_cast<size_t>(i)];
                    // A failed upload counts once and skips the download, which could only return
                    // an older image.
                    continue;
                }
                auto got = online::download(np, svc, who, &why);
                if (!got)
                    ++failures[static_cast<size_t>(i)];
                else if (*got == mine)
                    ++intact[static_cast<size_t>(i)];
            }
        });
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<double> all;
    for (auto& np : platforms)
        all.insert(all.end(), np.latencyMs.begin(), np.latencyMs.end());
    std::sort(all.begin(), all.end());
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(failures[static_cast<size_t>(i)], 0) << "client " << i;
        EXPECT_EQ(intact[static_cast<size_t>(i)], kRounds) << "client " << i;
    }
    // The percentile lookups below index into all, so it must not be empty. With 1000 requests
    // they read elements 500 and 990.
    ASSERT_FALSE(all.empty());
    std::printf("load: %zu requests in %.1f s, %.0f requests/s, p50 %.1f ms, p99 %.1f ms\n", all.size(),
                seconds, all.size() / seconds, all[all.size() / 2], all[all.size() * 99 / 100]);
}

} // namespace

namespace {

// What a headless Chromium renders of a page (the DOM after scripts ran and
// forms were sent), or nothing without a browser.
std::optional<std::string> rendered(const std::string& url, const fs::path& profile) {
    const char* exe = "/usr/bin/chromium";
    // Without an executable browser the result is empty, which the test turns into a skip instead
    // of a failure.
    if (access(exe, X_OK) != 0) return std::nullopt;
    int fd = -1;
    pid_t pid = -1;
    if (run({exe, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
             "--user-data-dir=" + profile.string(), "--virtual-time-budget=10000", "--dump-dom", url},
            &fd, &pid, true) != 0)
        return std::nullopt;
    std::string out;
    char buf[4096];
    ssize_t n;
    // The output is drained before the wait, since a browser blocked on a full pipe would never
    // exit.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

TEST(Browser, ThePagesWorkInARealBrowser) {
    TempDir dir;
    Server server;
    ASSERT_TRUE(server.start(dir.path, false));
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    auto entry = rendered(base + "/personal/entry.php", dir.path / "profile");
    if (!entry) GTEST_SKIP() << "no chromium";
    EXPECT_NE(entry->find("ID新規取得"), std::string::npos) << *entry;
    EXPECT_NE(entry->find("ニックネーム"), std::string::npos);

    // The registration form as the page has it, filled in and sent by the
    // browser, which encodes the nickname in the page's Shift_JIS.
    const std::string page = entry->substr(entry->find("<form"));
    // The 7 is the length of the closing tag, so the cut includes it.
    const std::string form = page.substr(0, page.find("</form>") + 7);
    // The copied form is opened from a local file, where a relative action would not lead to the
    // server, so the script sets the full address before it submits.
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body>" + form +
                       "<script>const f = document.forms[0];"
                       "f.action = '" +
                       base +
                       "/personal/entry.php';"
                       "f.id.value = 'web+1&x'; f.pass.value = 'pw%='; f.nick.value = 'ソルバ';"
                       "f.submit();</script></body></html>";
    const fs::path file = dir.path / "submit.html";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fwrite(html.data(), 1, html.size(), f);
    std::fclose(f);
    // The dump is taken after the script has submitted the form, so the text searched is the
    // server's answer and not the local page.
    auto result = rendered("file://" + file.string(), dir.path / "profile");
    ASSERT_TRUE(result);
    EXPECT_NE(result->find("登録しました"), std::string::npos) << *result;

    // The account the browser made logs in from the game's client, with the
    // nickname in cp932.
    NetPlatform p;
    std::string why;
    auto nick = online::auth(p, online::Service{base, true}, online::Identity{"web+1&x", "pw%="}, &why);
    ASSERT_TRUE(nick) << why;
    // The browser was given the nickname as UTF-8 and the client receives the same cp932 bytes the
    // other tests use, so both ways of registering agree.
    EXPECT_EQ(*nick, kNick);

    auto start = rendered(base + "/personal/", dir.path / "profile");
    ASSERT_TRUE(start);
    EXPECT_NE(start->find("ZELVOR ランキング"), std::string::npos) << *start;
}

} // namespace
