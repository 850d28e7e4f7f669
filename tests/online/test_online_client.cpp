// The pieces of the protocol on their own: form encoding, reply parsing,
// chunking, and the service's request and form parsing.
#include "persistence/Online.h"
#include "server/Http.h"
#include "server/Service.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;
// Copies by the string's own length, so zero bytes inside it survive. A plain literal passed here
// becomes a std::string first and ends at its first zero, which is why tests that need one add it
// separately.
Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(OnlineForm, EveryValueIsEncodedAndDecodesBack) {
    // The explicit length 5 keeps the zero byte and what follows it; without it the password would
    // be just "p".
    const online::Identity who{"a&b=c%d+e f", std::string("p\0w\x83\x5c", 5)};
    const std::string body = online::storageBody(who, "zelvor", "READ", "P38");
    // A space goes out as %20 and a plus as %2B, because the decoder turns a bare plus into a
    // space. Zero and high bytes are escaped with upper-case hex.
    EXPECT_EQ(body, "id=a%26b%3Dc%25d%2Be%20f&pass=p%00w%83%5C&apl=zelvor&cmd=READ&prm=P38");
    // An empty password and parameter still send their keys.
    EXPECT_EQ(online::storageBody({"x", ""}, "morqet", "AUTH", ""), "id=x&pass=&apl=morqet&cmd=AUTH&prm=");
    // prm is the last field, so a caller can append the data field to the finished body.
    EXPECT_EQ(online::storageBody({"x", "y"}, "zelvor", "WRITE", "CREATE") + "&data=",
              "id=x&pass=y&apl=zelvor&cmd=WRITE&prm=CREATE&data=");
    // The extra text is escaped whole into v0. Left raw, its "&id=other" would become a second id
    // field, and parseForm refuses a form that names a key twice.
    EXPECT_EQ(online::rankBody({"x", ""}, 3, "00010203040506", "&id=other"),
              "ap=zelvor&re=0&st=3&sc=00010203040506&id=x&pa=&v0=%26id%3Dother");

    auto form = zserver::parseForm(body);
    // ASSERT, not EXPECT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(form);
    EXPECT_EQ(form->at("id"), who.id);
    EXPECT_EQ(form->at("pass"), who.pass);
    EXPECT_EQ(form->size(), 5u);
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    auto data = zserver::parseForm("data=" + online::percentEncode(all));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->at("data"), all);
}

TEST(OnlineForm, TheServiceRefusesAmbiguousForms) {
    // In order: a key given twice, an escape cut short, an escape that is not hex, an empty key, a
    // lone percent sign, and empty fields after the last ampersand.
    for (const char* bad : {"id=a&id=b", "id=%4", "id=%zz", "=x", "a=%", "id=a&&"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(zserver::parseForm(bad));
    }
    EXPECT_EQ(zserver::parseForm("a=x+y")->at("a"), "x y");
    // A key without an equals sign counts as present with an empty value, while a value without a
    // key ("=x" above) is refused.
    EXPECT_EQ(zserver::parseForm("a")->at("a"), "");
}

TEST(OnlineReplies, ParsingStaysWithinTheReplyAndNeedsTheTab) {
    struct Case {
        std::string reply;
        std::optional<std::string> nick;
    };
    // An empty nick between two tabs is a valid answer and differs from nullopt, which stands for
    // a refused or malformed reply.
    const std::vector<Case> cases = {
        {"0\tnick\t", "nick"},
        {"0\t\t", ""},
        {"0\tnick", std::nullopt}, // no tab
        {"1\tnick\t", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"0\t\x83\x5c\x83\t", "\x83\x5c"},                 // a lead byte without its trail is cut off
        {"0\t12345678901234567890\t", "1234567890123456"}, // at most 16 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(online::parseAuthReply(bytes(c.reply), 16), c.nick);
    }
    // Built byte by byte because a literal would end at the zero and fail for lack of the closing
    // tab instead. Here the tab is present, so the zero inside the nick is the reason for the
    // refusal.
    Bytes withZero = {'0', '\t', 'a', 0, 'b', '\t'};
    EXPECT_FALSE(online::parseAuthReply(withZero, 16));
    // A tab beyond the first 1024 bytes is not looked for.
    EXPECT_FALSE(online::parseAuthReply(bytes("0\t" + std::string(2000, 'a') + "\t"), 16));

    // The fields are status, entrants, rank: "0\t12\t3" means third of twelve. The newline at the
    // end is optional.
    EXPECT_EQ(online::parseRankReply(bytes("0\t12\t3\n"))->rank, 3);
    EXPECT_EQ(online::parseRankReply(bytes("0\t12\t3"))->entrants, 12);
    EXPECT_TRUE(online::parseRankReply(bytes("0\t1\t1x"))) << "text after the rank is not read";
    // Both numbers must be present and numeric, the status must be 0, and the rank must lie
    // between 1 and the entrants, so 3 of 2 and 0 of 2 fail.
    for (const char* bad : {"0\t12", "0\t12\t", "0\t\t3", "0\t2\t3", "0\t2\t0", "1\t2\t1", "0\tx\t1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(online::parseRankReply(bytes(bad)));
    }
}

TEST(OnlineReplies, AReadReplyMustHoldTheWholeExpectedRecord) {
    // The second member is the element width in bytes: 1 here, 2 for the int16 layout further
    // down.
    const save::RecordLayout layout{"m_sba.bin", 1};
    // Builds a reply of 40 bytes: status and tab (2), the name with its closing zero (10), a
    // big-endian length of 24 (4), and 24 bytes of data. The parser returns 38, the size of the
    // record without the two status bytes.
    Bytes rec = bytes(std::string("0\tm_sba.bin") + '\0');
    for (uint8_t b : {0, 0, 0, 24})
        rec.push_back(b);
    rec.resize(rec.size() + 24, 7);
    std::string why;
    EXPECT_EQ(online::parseReadReply(rec, layout, &why), 38u);
    Bytes more = rec;
    more.push_back(1); // more than the record is fine
    EXPECT_EQ(online::parseReadReply(more, layout, &why), 38u);
    // Tries all lengths from 0 to 39, so a cut inside the status, name, length or data is refused,
    // down to one missing final byte.
    for (size_t cut = 0; cut < rec.size(); ++cut) {
        Bytes half(rec.begin(), rec.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(online::parseReadReply(half, layout, &why)) << cut;
    }
    Bytes other = rec;
    // Index 3 is the second character of the name, after the two status bytes. The sizes still
    // fit, so only the name can cause the refusal.
    other[3] = 'w';
    EXPECT_FALSE(online::parseReadReply(other, layout, &why));
    Bytes odd = rec;
    // 2 + 10 + 3 = 15 is the lowest byte of the length, which drops from 24 to 23. The reply still
    // holds enough data, so the element width of 2 is what makes it fail.
    odd[2 + 10 + 3] = 23;
    const save::RecordLayout wide{"m_sba.bin", 2};
    EXPECT_FALSE(online::parseReadReply(odd, wide, &why)) << "23 bytes are not whole int16 elements";
}

TEST(OnlineUpload, RecordsGoInChunksOf36864Int16Elements) {
    // The int16 record of 66 049 elements: name, length and 36 864 elements,
    // then the remaining 29 185 alone.
    const auto c = online::recordChunks(14, 66049 * 2, 2);
    ASSERT_EQ(c.size(), 2u);
    // Pairs are offset and length. The head is the 14-byte name, its zero and a 4-byte length, 19
    // bytes in all, so the first chunk has 19 + 73728 = 73747 bytes and the second starts there
    // with the remaining 58370.
    EXPECT_EQ(c[0], (std::pair<size_t, size_t>{0, 14 + 5 + 36864 * 2}));
    EXPECT_EQ(c[1], (std::pair<size_t, size_t>{14 + 5 + 36864 * 2, 29185 * 2}));
    // Every width is chunked, each chunk whole elements; empty records go
    // as their head alone.
    for (int w : {1, 4, 8}) {
        const auto d = online::recordChunks(5, 300000, w);
        size_t total = 0;
        // Chunks must join without gap or overlap: an offset equals the sum of the lengths before
        // it. The 10 is the head for a 5-byte name, carried by the first chunk on top of the data
        // limit.
        for (const auto& [at, n] : d) {
            EXPECT_EQ(at, total);
            total += n;
            EXPECT_LE(n, online::kChunkBytes + 10);
        }
        EXPECT_EQ(total, 10u + 300000u);
        // Checked on the second chunk because the first one's length includes the head, which need
        // not be a multiple of the width.
        EXPECT_EQ((d[1].second) % static_cast<size_t>(w), 0u);
    }
    // No data still gives one chunk, so the head of an empty record is sent.
    EXPECT_EQ(online::recordChunks(5, 0, 2).size(), 1u);
}

TEST(OnlineService, TheAddressIsCheckedAndHttpsIsTheDefault) {
    std::string why;
    // The base keeps scheme, host and port but drops the path and final slash, so that page paths
    // can be appended to it directly.
    EXPECT_EQ(online::parseService("https://zelvor.example/", &why)->base, "https://zelvor.example");
    EXPECT_EQ(online::parseService("https://zelvor.example:8443/personal/", &why)->base,
              "https://zelvor.example:8443");
    EXPECT_FALSE(online::parseService("https://zelvor.example", &why)->plain);
    EXPECT_TRUE(online::parseService("http://127.0.0.1:8080", &why)->plain);
    // Refused are a missing or foreign scheme, an empty host, a space, a user part, a query, and a
    // port without a host.
    for (const char* bad : {"", "zelvor.example", "ftp://x", "https://", "https:///x", "https://a b",
                            "https://u@evil", "https://x/?q", "file:///etc/passwd", "https://:80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(online::parseService(bad, &why));
    }
}

TEST(ServiceHttp, RequestsAreParsedWithinTheirLimits) {
    // The first limit bounds the request head (-431 when passed), the second the body (-413), so a
    // declared length of 101 is one too many.
    const zserver::Limits lim{1024, 100};
    zserver::Request r;
    const std::string ok =
        "POST /personal/rank2.php? HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabcNEXT";
    // A positive result is the number of bytes used, 0 asks for more input, and a negative one is
    // the HTTP status to refuse with. The four bytes of "NEXT" stay for the following request.
    EXPECT_EQ(zserver::parseRequest(ok, lim, r), static_cast<long>(ok.size() - 4));
    EXPECT_EQ(r.path, "/personal/rank2.php");
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.body, "abc");
    struct Case {
        std::string text;
        long result;
    };
    // A repeated Content-Length is refused even when both agree, and a number too big to hold
    // gives -400 rather than wrapping. The last case has no line end at all, yet is refused
    // instead of waiting for more.
    const std::vector<Case> cases = {
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", 0}, // more to come
        {"POST / HTTP/1.1\r\n", 0},
        {"POST / HTTP/1.1\r\n\r\n", -411},
        {"POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", -413},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx", -400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", -501},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", -400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", -400},
        {"GET x HTTP/1.1\r\n\r\n", -400},
        {"GET / HTTP/2\r\n\r\n", -400},
        {"GET /a b HTTP/1.1\r\n\r\n", -400},
        {"GET / HTTP/1.1\r\nbad header\r\n\r\n", -400},
        {"GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", -431},
        {std::string(2000, 'a'), -431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        // A fresh request for each case, so no field left by an earlier parse can affect the next.
        zserver::Request q;
        EXPECT_EQ(zserver::parseRequest(c.text, lim, q), c.result);
    }
}

TEST(ServiceHttp, PagesEscapeWhatPlayersTyped) {
    EXPECT_EQ(zserver::htmlEscape("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
    // A cp932 character whose trail byte is a backslash stays whole.
    EXPECT_EQ(zserver::htmlEscape("\x83\x5c"), "\x83\x5c");
    // The literal is split because a hex escape takes all hex digits that follow: "\x8babc" would
    // be read as one oversized escape.
    EXPECT_TRUE(zserver::validCp932("\x83\x5c\x83\x8b"
                                    "abc"));
    EXPECT_FALSE(zserver::validCp932("\x83"));
    EXPECT_FALSE(zserver::validCp932("a\nb"));
}

} // namespace

#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"
#include "shell/OnlineSettings.h"

namespace {

TEST(OnlineSettings, TheServiceComesFromTheSettings) {
    MemoryPlatform p;
    MainCanvas mc{p};
    CurlHttpOptions http;
    std::map<std::string, std::string> conf;
    // Captures conf by reference, so assigning a new map below changes what the next call reads. A
    // missing key gives nullopt, which is distinct from an empty value.
    auto get = [&](const std::string& k) -> std::optional<std::string> {
        auto it = conf.find(k);
        if (it == conf.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(applyOnlineSettings(mc, http, get), "");
    EXPECT_EQ(mc.onlinePageUrl(1), "") << "no host is built in";
    conf = {{"service", "https://zelvor.example:8443/"}, {"service_ca", "/etc/zelvor/ca.pem"}};
    EXPECT_EQ(applyOnlineSettings(mc, http, get), "");
    EXPECT_EQ(mc.onlinePageUrl(0), "https://zelvor.example:8443/personal/entry.php");
    EXPECT_EQ(http.caFile, "/etc/zelvor/ca.pem");
    conf = {{"service", "http://127.0.0.1:8080"}};
    // The returned text is a warning here, not a refusal: the plain address is still applied, as
    // the next line shows.
    EXPECT_NE(applyOnlineSettings(mc, http, get), "") << "plain http is warned about";
    EXPECT_EQ(mc.onlinePageUrl(1), "http://127.0.0.1:8080/personal/");
    conf = {{"service", "javascript:alert(1)"}};
    // The same canvas held a working address before this call; a refused one must clear it rather
    // than leave the old service in use.
    EXPECT_NE(applyOnlineSettings(mc, http, get), "");
    EXPECT_EQ(mc.onlinePageUrl(1), "");
}

} // namespace
