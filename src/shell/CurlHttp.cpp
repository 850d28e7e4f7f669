/*
 * Sends one POST through libcurl and collects the reply in memory, stopping the transfer when the
 * reply would exceed the caller's cap. The curl handle belongs to the thread and survives between
 * calls, while the options, header list, error buffer and sink are set up anew for each request.
 * The reply separates transport failures, which carry an error text and no body, from HTTP
 * answers, which carry a status. Built without curl, it returns only an error.
 */
#include "shell/CurlHttp.h"

#include <mutex>

#if __has_include(<curl/curl.h>)
#include <curl/curl.h>
#define ZELVOR_HAVE_CURL 1
#endif

#ifdef ZELVOR_HAVE_CURL
namespace {

// Passed to writeBody through CURLOPT_WRITEDATA. The body belongs to the reply being built, and
// tooLarge records that the abort was our own.
struct Sink {
    std::vector<uint8_t>* body;
    size_t cap;
    bool tooLarge = false;
};

size_t writeBody(char* p, size_t size, size_t n, void* user) {
    Sink* s = static_cast<Sink*>(user);
    const size_t bytes = size * n;
    // Compares with the room left rather than adding, so the sum can't overflow. The body starts
    // empty and grows only after this check, so it never exceeds cap and the subtraction can't
    // wrap.
    if (bytes > s->cap - s->body->size()) {
        s->tooLarge = true;
        return 0; // aborts the transfer
    }
    // The vector grows geometrically, so a large reply costs linear copying.
    s->body->insert(s->body->end(), p, p + bytes);
    return bytes;
}

} // namespace
#endif

Platform::HttpReply curlHttpPost(const std::string& url, const std::vector<uint8_t>& body,
                                 const std::string& contentType, size_t maxReplyBytes,
                                 const CurlHttpOptions& options) {
    Platform::HttpReply r;
#ifdef ZELVOR_HAVE_CURL
    // The global setup must come before the first easy handle and run once, even when several
    // threads make their first request together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        r.error = "not an http or https address";
        return r;
    }
    // One handle per thread, reset for every request: its connection cache
    // keeps the connection to the service open between the many requests
    // of an upload or download, so TLS is negotiated once.
    struct Handle {
        CURL* c = curl_easy_init();
        ~Handle() {
            if (c) curl_easy_cleanup(c);
        }
    };
    thread_local Handle handle;
    CURL* c = handle.c;
    if (!c) {
        r.error = "HTTP client unavailable";
        return r;
    }
    // Clears the options of the previous request but keeps the handle's open connections.
    curl_easy_reset(c);
    Sink sink{&r.body, maxReplyBytes};
    char errbuf[CURL_ERROR_SIZE] = {};
    const std::string header = "Content-Type: " + contentType;
    curl_slist* headers = curl_slist_append(nullptr, header.c_str());
    // Without "Expect: 100-continue" a large body goes in one round trip.
    headers = curl_slist_append(headers, "Expect:");
    static const char empty = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // A null pointer would make curl read the body from standard input.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS,
                     body.empty() ? &empty : reinterpret_cast<const char*>(body.data()));
    // The explicit length lets the body contain zero bytes. curl doesn't copy the data, so body
    // must stay alive until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(c);
    // An HTTP error status still counts as a completed transfer: a 404 gives transportOk with
    // status 404, and the caller must check the status.
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        r.transportOk = true;
        r.status = static_cast<int>(status);
    } else {
        r.body.clear();
        // Our own abort comes first because curl would report it merely as a write error.
        r.error = sink.tooLarge ? "reply too large" : errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    // The handle outlives this call, so it must not keep pointers to the list freed below or to
    // the local error buffer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
#else
    (void)url;
    (void)body;
    (void)contentType;
    (void)maxReplyBytes;
    (void)options;
    r.error = "built without an HTTP client";
#endif
    return r;
}
