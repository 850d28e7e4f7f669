// The HTTP/1.1 side of the reference service: a request parser that never
// reads past what it was given and caps every part, form decoding, and a
// small threaded server on POSIX sockets with optional TLS (OpenSSL).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zserver {

struct Request {
    std::string method;
    std::string path;                           // the target without its query
    std::string query;                          // after "?", may be empty
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool keepAlive = true;
    std::string peer; // the client's address, for rate limits
};

struct Response {
    int status = 200;
    std::string contentType = "text/plain; charset=Shift_JIS";
    std::string body;
};

// Parses one request from the front of `in`. Returns the bytes it used, 0
// when more bytes are needed, or -status (400, 411, 413, 431, 501) for a
// request that cannot be served.
struct Limits {
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 1 << 20;
};
long parseRequest(std::string_view in, const Limits& limits, Request& out);

// application/x-www-form-urlencoded: "+" is a blank, %XX a byte. Nothing for
// a malformed escape, a repeated key, or more than maxFields fields.
std::optional<std::map<std::string, std::string>> parseForm(std::string_view body, size_t maxFields = 32);

// The text of a response with its status line and headers.
std::string responseText(const Response& r, bool keepAlive);

std::string htmlEscape(std::string_view s);

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 0;                  // 0: an ephemeral port
    std::string certFile, keyFile; // both empty: plain HTTP
    int threads = 64;
    Limits limits;
    int idleSeconds = 5;  // a kept-alive connection closes after this
    int readSeconds = 15; // a request must arrive within this
};

// Serves until stop() (or a signal that calls it). start() binds and
// listens and returns the port, or -1 with *why.
class HttpServer {
  public:
    using Handler = std::function<Response(const Request&)>;
    HttpServer(ServerConfig cfg, Handler h);
    ~HttpServer();
    int start(std::string* why);
    void run(); // the accept loop; returns after stop()
    void stop();

  private:
    struct Impl;
    Impl* m;
};

} // namespace zserver
