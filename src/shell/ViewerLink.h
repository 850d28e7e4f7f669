// The viewer link: another program of the same user feeds object positions
// and the game clock to the window, as one byte string per message:
//   t:<clock>,p:<id>;<x>;<y>;<z>;<angle>,p:...,
// Messages arrive over a local socket that only the user can reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MainCanvas;

// Applies one message to the controller. Outside input: the length bounds
// the text, numbers saturate, a record that is not exactly five integers is
// dropped, a negative or absurd clock is ignored, and the heading is kept in
// 0 .. 359. Returns false (nothing changed) before the game state.
bool applyViewerLink(MainCanvas& mc, const uint8_t* data, size_t size);

class ViewerLinkServer {
  public:
    static constexpr size_t kMaxMessage = 65536;
    static constexpr size_t kMaxClients = 8;

    ViewerLinkServer() = default;
    ~ViewerLinkServer();
    ViewerLinkServer(const ViewerLinkServer&) = delete;
    ViewerLinkServer& operator=(const ViewerLinkServer&) = delete;

    // $ZELVOR_VIEWER_SOCKET, else "zelvor/viewer.sock" in the user's runtime
    // folder ($XDG_RUNTIME_DIR, or a private folder in /tmp without one).
    static std::string defaultPath();

    // Listens on path, whose folder must be private to the user (it is made
    // when missing). Fails when another window already listens there.
    bool listen(const std::string& path, std::string* error);
    bool listening() const { return m_listen >= 0; }
    const std::string& path() const { return m_path; }
    void close();

    // Accepts new peers of the same user and hands every complete message to
    // onMessage. Never blocks.
    void poll(const std::function<void(const uint8_t*, size_t)>& onMessage);

  private:
    int m_listen = -1;
    std::vector<int> m_clients;
    std::string m_path;
};

// The sending side, for feeding programs and tests.
bool sendViewerLink(const std::string& path, const std::string& message, std::string* error);
