/*
 * Runs the platform interface without a window, on either the steady clock or a counter that moves
 * only by sleeping or advancing. File calls first turn area and name into a path through pathOf
 * and then go to the posixfiles helpers. Dialogs and network requests return at once with fixed
 * results, so a run never waits for a person.
 */
#include "platform/HeadlessPlatform.h"

#include "platform/PosixFiles.h"

#include <cstdio>
#include <thread>

HeadlessPlatform::HeadlessPlatform()
    : m_start(std::chrono::steady_clock::now()), m_saveDir(posixfiles::defaultSaveDir()),
      m_resourceDirs(posixfiles::defaultResourceDirs()), m_pluginDir(posixfiles::defaultPluginDir()) {}

// Real time counts from construction, and the cast wraps it after 2^32 ms, about 49.7 days. The
// virtual counter is separate and starts at 0, so switching clocks can make the time jump.
uint32_t HeadlessPlatform::timeGetTime() {
    if (m_virtual) return m_virtualNow;
    auto d = std::chrono::steady_clock::now() - m_start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void HeadlessPlatform::sleepMs(uint32_t ms) {
    // Sleeping moves the virtual clock at once, so code that waits for a time still gets there
    // without blocking.
    if (m_virtual) {
        m_virtualNow += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Platform::MsgResult HeadlessPlatform::messageBox(const std::string& text, const std::string& caption,
                                                 MsgButtons buttons) {
    if (!m_quiet)
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    // A YesNo or YesNoCancel question is thus always agreed to, even when quiet hides its text.
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
}

bool HeadlessPlatform::openUrl(const std::string& url) {
    if (!m_quiet) std::fprintf(stderr, "open %s\n", url.c_str());
    return false;
}

Platform::HttpReply HeadlessPlatform::httpPost(const std::string&, const std::vector<uint8_t>&,
                                               const std::string&, size_t) {
    // transportOk keeps its default of false, which marks this as a transport failure rather than
    // an HTTP status.
    HttpReply r;
    r.error = "no network in the headless runner";
    return r;
}

std::string HeadlessPlatform::pathOf(Area area, const std::string& name) {
    switch (area) {
    case Area::Save:
        return m_saveDir + "/" + name;
    case Area::Resource:
        // The first folder holding the file wins, so folder order is priority. With folders a and
        // b, a name found only in b gives b/name.
        for (const auto& d : m_resourceDirs)
            if (posixfiles::exists(d + "/" + name)) return d + "/" + name;
        // Found nowhere: still give a path in the first folder, so a later open fails on a
        // concrete name.
        return (m_resourceDirs.empty() ? std::string("resource") : m_resourceDirs.front()) + "/" + name;
    case Area::Plugin:
        return m_pluginDir + "/" + name;
    case Area::External:
        break;
    }
    return name;
}

bool HeadlessPlatform::fileExists(Area area, const std::string& name) {
    return posixfiles::exists(pathOf(area, name));
}

std::optional<std::vector<uint8_t>> HeadlessPlatform::readFile(Area area, const std::string& name,
                                                               FileError* error) {
    return posixfiles::readFile(pathOf(area, name), error);
}

Platform::FileError HeadlessPlatform::writeFileAtomic(Area area, const std::string& name, const uint8_t* data,
                                                      size_t size) {
    // Resources are read-only here, so the write is refused before a path is built.
    if (area == Area::Resource) return posixfiles::errorFromErrno(EROFS);
    return posixfiles::writeFileAtomic(pathOf(area, name), data, size);
}
