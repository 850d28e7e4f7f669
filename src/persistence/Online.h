// The client side of the online service: login, storage of the save image
// and the ranking, all as form posts through the platform's HTTP transport.
//
// Every form value is percent-encoded (the image bytes too), so no ID,
// password or comment can change what a request asks for. Replies are read
// only within what was received; a reply that is not what the service sends
// is a failure, never half a success. Nothing here touches the game state:
// the controller decides what a result changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/SaveImage.h"
#include "platform/Platform.h"

namespace online {

constexpr const char* kStoragePath = "/personal/kzfile.php";
constexpr const char* kRankPath = "/personal/rank2.php?";
constexpr const char* kEntryPage = "/personal/entry.php";
constexpr const char* kStartPage = "/personal/";
constexpr const char* kFormType = "application/x-www-form-urlencoded";

// Data bytes of one ADD request: 36 864 int16 elements, and as many bytes for
// records of the other widths (a whole number of elements for each).
constexpr size_t kChunkBytes = 36864 * 2;
// Text replies (login, ranking, the storage acknowledgements) are short.
constexpr size_t kTextReplyCap = 64 * 1024;
// The largest image the game exchanges with the service.
constexpr size_t kMaxImageBytes = size_t{512} << 20;

// Where the service is: scheme, host and port, and an optional path prefix,
// without a trailing "/". Plain http is taken only when the address says so.
struct Service {
    std::string base;
    bool plain = false;
    bool configured() const { return !base.empty(); }
};
// Reads an address from the settings. Nothing (with *why) for an address
// that is not an http or https URL with a host, or that carries a query,
// fragment or user name.
std::optional<Service> parseService(const std::string& url, std::string* why);

struct Identity {
    std::string id;   // cp932 bytes, at most 15
    std::string pass; // at most 15 bytes
};

// Each byte outside [A-Za-z0-9*-._] as %XX.
std::string percentEncode(std::string_view bytes);
// The storage body: id, pass, apl, cmd and prm, each encoded.
std::string storageBody(const Identity& who, std::string_view apl, std::string_view cmd,
                        std::string_view prm);
// The ranking body.
std::string rankBody(const Identity& who, int32_t stage, std::string_view clearTime,
                     std::string_view comment);

// The names the rest of the game knows these by.
struct KzFile {
    static std::string getPostHed(const std::string& id, const std::string& pass, std::string_view apl,
                                  std::string_view cmd, std::string_view prm) {
        return storageBody(Identity{id, pass}, apl, cmd, prm);
    }
};

// --- replies ---------------------------------------------------------------
// A login reply: "0", one separator byte, the nickname up to a tab. The
// nickname is cut to whole cp932 characters and at most maxNickBytes.
std::optional<std::string> parseAuthReply(const std::vector<uint8_t>& reply, size_t maxNickBytes);
struct Rank {
    int64_t entrants = 0;
    int64_t rank = 0;
};
// A ranking reply: "0", a separator, the entrants, a tab, the rank.
std::optional<Rank> parseRankReply(const std::vector<uint8_t>& reply);
// A READ reply for the record `expect`: "0", a separator, then at least the
// whole record. Gives the record's length from its name on (the bytes sit at
// reply[2 ...]); nothing, with *why, when the reply does not hold it.
std::optional<size_t> parseReadReply(const std::vector<uint8_t>& reply, const save::RecordLayout& expect,
                                     std::string* why);

// The data of every ADD request that uploads a record: the first carries
// name, length and the first chunk of data, the others only further data.
std::vector<std::pair<size_t, size_t>> recordChunks(size_t nameBytes, size_t dataBytes, int width);

// --- requests --------------------------------------------------------------
// Why a request failed, for the logs; the player sees the game's message.
struct Outcome {
    bool ok = false;
    std::string why;
};

// AUTH. The nickname on success.
std::optional<std::string> auth(Platform& p, const Service& s, const Identity& who, std::string* why);
// CREATE, then every record in ADD chunks. The image must be a whole, valid
// save image (the caller checked it); the service keeps its previous copy
// until the last chunk arrived.
Outcome upload(Platform& p, const Service& s, const Identity& who, const std::vector<uint8_t>& image);
// READ of every record in turn. Whole records or nothing.
std::optional<std::vector<uint8_t>> download(Platform& p, const Service& s, const Identity& who,
                                             std::string* why);
std::optional<Rank> sendRank(Platform& p, const Service& s, const Identity& who, int32_t stage,
                             std::string_view clearTime, std::string_view comment, std::string* why);

} // namespace online
