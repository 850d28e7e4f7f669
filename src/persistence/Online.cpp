/*
 * Talks to a remote save and ranking service over HTTP POST, turning save images and rank entries
 * into form bodies and checking the replies before their contents are used. A service address
 * first goes through parseService, whose result the request functions take along with the player's
 * identity. Their requests go through post and replyOk, then a parser where the reply carries
 * data. Upload and download work record by record in the order of save::kRecords and stop at the
 * first failure. Failures come back as an empty optional or an Outcome without ok, with the reason
 * in words.
 */
#include "persistence/Online.h"

#include <algorithm>
#include <cstring>

namespace online {

namespace {

// Bytes that percentEncode passes through unchanged. All others, space, '&', '=' and '%' included,
// are escaped, so a value cannot end its field early or start another one in the body.
bool isUnreserved(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

// First bytes of two-byte cp932 characters. The gap from 0xA0 to 0xDF matters: half-width katakana
// lie there and take one byte each.
bool isLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The longest prefix of whole cp932 characters within max bytes.
size_t wholeChars(const uint8_t* p, size_t n, size_t max) {
    size_t i = 0;
    while (i < n) {
        const size_t w = isLead(p[i]) ? 2 : 1;
        // Stops before a character that would cross either limit. For the bytes 41 82 A0 with max
        // 2, i reaches 1, the next character needs 2 more, and the result is 1 rather than half a
        // character.
        if (i + w > n || i + w > max) break;
        i += w;
    }
    return i;
}

// Decimal digits [from, to) as a non-negative number; nothing for an empty
// or non-digit field or one too long to be a count.
std::optional<int64_t> decimal(const std::vector<uint8_t>& b, size_t from, size_t to) {
    // Twelve digits stay below 10^12, so the sum in v cannot overflow.
    if (from >= to || to - from > 12) return std::nullopt;
    int64_t v = 0;
    for (size_t i = from; i < to; ++i) {
        if (b[i] < '0' || b[i] > '9') return std::nullopt;
        v = v * 10 + (b[i] - '0');
    }
    return v;
}

// Tests transport, then HTTP status, then the service's own answer, whose first body byte is '0'
// on success. Writes why only when it returns false.
bool replyOk(const Platform::HttpReply& r, std::string* why) {
    if (!r.transportOk) {
        *why = r.error.empty() ? "no connection" : r.error;
        return false;
    }
    if (r.status < 200 || r.status > 299) {
        *why = "the service answered with status " + std::to_string(r.status);
        return false;
    }
    if (r.body.empty() || r.body[0] != '0') {
        *why = "the service refused the request";
        return false;
    }
    return true;
}

// Base and path are joined without a separator, so path has to bring its own leading slash. cap is
// handed on as the limit for the reply.
Platform::HttpReply post(Platform& p, const Service& s, const char* path, const std::string& body,
                         size_t cap) {
    const std::vector<uint8_t> bytes(body.begin(), body.end());
    return p.httpPost(s.base + path, bytes, kFormType, cap);
}

} // namespace

std::optional<Service> parseService(const std::string& url, std::string* why) {
    Service s;
    size_t hostAt = 0;
    // The scheme is compared case-sensitively and has to stand at the very start. Plain http is
    // accepted but marked in s.plain.
    if (url.rfind("https://", 0) == 0) {
        hostAt = 8;
    } else if (url.rfind("http://", 0) == 0) {
        hostAt = 7;
        s.plain = true;
    } else {
        *why = "the service address must start with https://";
        return std::nullopt;
    }
    // Request paths are appended to this text later. A '?' or '#' would turn them into a query or
    // fragment, and text before an '@' would be read as user information instead of the host.
    for (char c : url)
        if (static_cast<uint8_t>(c) <= 0x20 || static_cast<uint8_t>(c) >= 0x7F || c == '?' || c == '#' ||
            c == '@' || c == '\\') {
            *why = "the service address holds a character an address of a service cannot";
            return std::nullopt;
        }
    std::string rest = url.substr(hostAt);
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (host.empty() || host[0] == ':') {
        *why = "the service address has no host";
        return std::nullopt;
    }
    s.base = url.substr(0, hostAt) + rest;
    // The paths of the service start with /personal; an address that names
    // it already means the same service.
    const std::string tail = "/personal";
    if (s.base.size() > tail.size() && s.base.compare(s.base.size() - tail.size(), tail.size(), tail) == 0)
        s.base.resize(s.base.size() - tail.size());
    return s;
}

std::string percentEncode(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // Made unsigned before the shift: where char is signed, a byte such as 0x82 would
        // otherwise give a negative index into hex. It becomes "%82".
        const uint8_t c = static_cast<uint8_t>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Leaves the body open at its end, so that upload can append "&data=" and the encoded bytes.
std::string storageBody(const Identity& who, std::string_view apl, std::string_view cmd,
                        std::string_view prm) {
    return "id=" + percentEncode(who.id) + "&pass=" + percentEncode(who.pass) + "&apl=" + percentEncode(apl) +
           "&cmd=" + percentEncode(cmd) + "&prm=" + percentEncode(prm);
}

std::string rankBody(const Identity& who, int32_t stage, std::string_view clearTime,
                     std::string_view comment) {
    return "ap=zelvor&re=0&st=" + std::to_string(stage) + "&sc=" + percentEncode(clearTime) +
           "&id=" + percentEncode(who.id) + "&pa=" + percentEncode(who.pass) +
           "&v0=" + percentEncode(comment);
}

// Expects '0', one byte that is not examined, then the name up to a tab, all within the first 1024
// bytes. A tab cannot be half of a cp932 character, since second bytes start at 0x40. An empty
// name is accepted.
std::optional<std::string> parseAuthReply(const std::vector<uint8_t>& reply, size_t maxNickBytes) {
    const size_t n = std::min<size_t>(reply.size(), 1024);
    if (n < 2 || reply[0] != '0') return std::nullopt;
    size_t tab = 2;
    while (tab < n && reply[tab] != '\t')
        ++tab;
    if (tab >= n) return std::nullopt;
    const uint8_t* nick = reply.data() + 2;
    const size_t len = wholeChars(nick, tab - 2, maxNickBytes);
    // A 0 byte would end the name early wherever it is shown.
    if (std::memchr(nick, 0, len)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(nick), len);
}

// Reads the entrants up to the tab and the rank up to the first non-digit: "0", any byte, "120",
// tab, "7" gives 120 entrants and rank 7.
std::optional<Rank> parseRankReply(const std::vector<uint8_t>& reply) {
    const size_t n = std::min<size_t>(reply.size(), 1024);
    if (n < 2 || reply[0] != '0') return std::nullopt;
    size_t tab = 2;
    while (tab < n && reply[tab] != '\t')
        ++tab;
    if (tab >= n) return std::nullopt;
    size_t end = tab + 1;
    while (end < n && reply[end] >= '0' && reply[end] <= '9')
        ++end;
    auto entrants = decimal(reply, 2, tab);
    auto rank = decimal(reply, tab + 1, end);
    if (!entrants || !rank || *rank < 1 || *rank > *entrants) return std::nullopt;
    return Rank{*entrants, *rank};
}

// Returns the size of the whole record, header and data, counted from reply byte 2. The header is
// the name, a 0 byte and a four-byte length.
std::optional<size_t> parseReadReply(const std::vector<uint8_t>& reply, const save::RecordLayout& expect,
                                     std::string* why) {
    if (reply.size() < 2 || reply[0] != '0') {
        *why = "the service refused the request";
        return std::nullopt;
    }
    const size_t nameBytes = std::strlen(expect.name);
    const size_t head = nameBytes + 1 + 4;
    if (reply.size() < 2 + head) {
        *why = std::string("the reply does not hold the record ") + expect.name;
        return std::nullopt;
    }
    const uint8_t* p = reply.data() + 2;
    if (std::memcmp(p, expect.name, nameBytes) != 0 || p[nameBytes] != 0) {
        *why = std::string("the reply holds another record than ") + expect.name;
        return std::nullopt;
    }
    // The length is stored high byte first: 00 00 01 2C is 300.
    uint32_t len = 0;
    for (size_t k = 0; k < 4; ++k)
        len = (len << 8) | p[nameBytes + 1 + k];
    if (len > kMaxImageBytes || len % static_cast<uint32_t>(expect.width) != 0) {
        *why = std::string("the record ") + expect.name + " has a length the game cannot take";
        return std::nullopt;
    }
    // Cannot wrap, because the header's presence was checked above. Bytes after the record are
    // tolerated.
    if (reply.size() - 2 - head < len) {
        *why = std::string("the reply holds only part of the record ") + expect.name;
        return std::nullopt;
    }
    return head + len;
}

std::vector<std::pair<size_t, size_t>> recordChunks(size_t nameBytes, size_t dataBytes, int width) {
    // Offsets and lengths within the record's bytes (name, 0, length, data).
    const size_t head = nameBytes + 1 + 4;
    // Rounded down to whole elements so that no chunk splits one; width must not exceed
    // kChunkBytes, or the step would be 0. With a 4-byte name and a step of 1000, 2500 data bytes
    // give (0, 1009), (1009, 1000) and (2009, 500).
    const size_t step = kChunkBytes - kChunkBytes % static_cast<size_t>(width);
    std::vector<std::pair<size_t, size_t>> out;
    size_t done = std::min(dataBytes, step);
    // The first chunk carries the header and is made even for a record without data.
    out.emplace_back(0, head + done);
    while (done < dataBytes) {
        const size_t n = std::min(dataBytes - done, step);
        out.emplace_back(head + done, n);
        done += n;
    }
    return out;
}

std::optional<std::string> auth(Platform& p, const Service& s, const Identity& who, std::string* why) {
    const auto r = post(p, s, kStoragePath, storageBody(who, "morqet", "AUTH", ""), kTextReplyCap);
    if (!replyOk(r, why)) return std::nullopt;
    auto nick = parseAuthReply(r.body, 16);
    if (!nick) *why = "the login reply is not one the service sends";
    return nick;
}

Outcome upload(Platform& p, const Service& s, const Identity& who, const std::vector<uint8_t>& image) {
    Outcome o;
    std::string why;
    auto r =
        post(p, s, kStoragePath, storageBody(who, "zelvor", "WRITE", "CREATE") + "&data=", kTextReplyCap);
    if (!replyOk(r, &o.why)) return o;
    auto recs = save::parseImage(image, save::kRecordCount, &why);
    if (!recs) {
        o.why = "the local image is damaged: " + why;
        return o;
    }
    // ADD requests carry no position, so the chunks have to go out one after another in image
    // order.
    const std::string head = storageBody(who, "zelvor", "WRITE", "ADD") + "&data=";
    for (size_t i = 0; i < save::kRecordCount; ++i) {
        const save::RecordLayout& layout = save::kRecords[i];
        const size_t nameBytes = std::strlen(layout.name);
        // The parsed offset points at the data; stepping back over length, 0 byte and name finds
        // the record's start, which recordChunks counts from.
        const size_t start = (*recs)[i].offset - nameBytes - 1 - 4;
        for (const auto& [at, n] : recordChunks(nameBytes, (*recs)[i].bytes, layout.width)) {
            const std::string_view data(reinterpret_cast<const char*>(image.data() + start + at), n);
            r = post(p, s, kStoragePath, head + percentEncode(data), kTextReplyCap);
            if (!replyOk(r, &o.why)) {
                o.why = std::string(layout.name) + ": " + o.why;
                return o;
            }
        }
    }
    o.ok = true;
    return o;
}

std::optional<std::vector<uint8_t>> download(Platform& p, const Service& s, const Identity& who,
                                             std::string* why) {
    std::vector<uint8_t> image;
    for (size_t i = 0; i < save::kRecordCount; ++i) {
        const save::RecordLayout& layout = save::kRecords[i];
        // Asks for the record at the byte position reached so far: P0 first, then P300 if the
        // first record took 300 bytes with its header.
        std::string prm = "P";
        prm += std::to_string(image.size());
        // Room for what the image may still grow plus some slack. The subtraction cannot wrap,
        // since the check below keeps the image within kMaxImageBytes.
        const size_t cap = kMaxImageBytes - image.size() + 1024;
        const auto r = post(p, s, kStoragePath, storageBody(who, "zelvor", "READ", prm), cap);
        if (!replyOk(r, why)) return std::nullopt;
        const auto len = parseReadReply(r.body, layout, why);
        if (!len) return std::nullopt;
        if (image.size() + *len > kMaxImageBytes) {
            *why = "the stored image is larger than the game takes";
            return std::nullopt;
        }
        // Skips the two leading reply bytes and keeps the record's header, so the next position
        // counts it too.
        image.insert(image.end(), r.body.begin() + 2, r.body.begin() + 2 + static_cast<ptrdiff_t>(*len));
    }
    return image;
}

std::optional<Rank> sendRank(Platform& p, const Service& s, const Identity& who, int32_t stage,
                             std::string_view clearTime, std::string_view comment, std::string* why) {
    const auto r = post(p, s, kRankPath, rankBody(who, stage, clearTime, comment), kTextReplyCap);
    if (!replyOk(r, why)) return std::nullopt;
    auto rank = parseRankReply(r.body);
    if (!rank) *why = "the ranking reply is not one the service sends";
    return rank;
}

} // namespace online
