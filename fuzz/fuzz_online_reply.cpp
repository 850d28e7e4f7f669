// Feeds arbitrary bytes to the client's reading of the service's replies:
// the login and ranking replies, and a whole download whose replies are
// cut from the input. Nothing may be read beyond a reply, and a download
// either yields whole records or nothing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "persistence/Online.h"
#include "platform/MemoryPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> whole(data, data + size);
    online::parseAuthReply(whole, 16);
    online::parseRankReply(whole);
    std::string why;
    for (const auto& layout : save::kRecords)
        online::parseReadReply(whole, layout, &why);

    // Replies separated by "|~|" in the input, handed out in turn.
    MemoryPlatform p;
    size_t at = 0;
    while (at <= size) {
        const uint8_t* end = static_cast<const uint8_t*>(memmem(data + at, size - at, "|~|", 3));
        const size_t n = end ? static_cast<size_t>(end - (data + at)) : size - at;
        Platform::HttpReply r;
        r.transportOk = true;
        r.status = 200;
        r.body.assign(data + at, data + at + n);
        p.replies.push_back(std::move(r));
        at += n + 3;
    }
    auto image = online::download(p, online::Service{"https://x", false}, online::Identity{"id", "pw"}, &why);
    if (image) {
        auto recs = save::parseImage(*image, save::kRecordCount, &why);
        if (!recs) __builtin_trap(); // a download is whole records
    }
    return 0;
}
