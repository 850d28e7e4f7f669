// Feeds arbitrary bytes to the service as the requests of one connection:
// the HTTP parser, the form decoder and the handlers behind them, on a
// database in memory. Whatever arrives, the service answers or refuses
// without a memory fault or an undefined operation.
#include <cstdint>
#include <string>

#include "server/Http.h"
#include "server/Service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zserver::Service* service = [] {
        zserver::ServiceConfig c;
        c.dbFile = ":memory:";
        c.hashMemoryBytes = 8u << 20;
        auto* s = new zserver::Service(c);
        std::string why;
        if (!s->open(&why)) __builtin_trap();
        return s;
    }();
    std::string in(reinterpret_cast<const char*>(data), size);
    const zserver::Limits lim{16 * 1024, 256 * 1024};
    for (int n = 0; n < 16 && !in.empty(); ++n) {
        zserver::Request r;
        const long used = zserver::parseRequest(in, lim, r);
        if (used <= 0) break;
        r.peer = "fuzz";
        service->handle(r);
        in.erase(0, static_cast<size_t>(used));
    }
    zserver::parseForm(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
