/*
 * Stands in for the machine with plain containers that a test fills beforehand and inspects
 * afterwards. Scripted answers and replies are queues consumed from the front, with a default
 * result once they run out. Files live in a map keyed by area and name, and failures are injected
 * through flags and an error map that are consulted before it.
 */
#include "platform/MemoryPlatform.h"

#include <cerrno>
#include <cstring>
#include <new>

Platform::MsgResult MemoryPlatform::messageBox(const std::string& text, const std::string& caption,
                                               MsgButtons buttons) {
    boxes.push_back({text, caption, buttons});
    // A scripted answer is returned as it stands, without checking that the box offers that
    // button.
    if (!answers.empty()) {
        MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
}

std::optional<std::string> MemoryPlatform::chooseOpenFile(const std::string&,
                                                          const std::vector<FileFilter>&) {
    // An empty queue means cancelled; a queued nullopt scripts a cancel between other choices.
    if (chosenFiles.empty()) return std::nullopt;
    auto r = chosenFiles.front();
    chosenFiles.pop_front();
    return r;
}

std::optional<std::string> MemoryPlatform::chooseSaveFile(const std::string& title,
                                                          const std::vector<FileFilter>& filters,
                                                          const std::string&) {
    // Both choosers draw from the same queue, so script their answers in call order.
    return chooseOpenFile(title, filters);
}

void MemoryPlatform::beginTextEntry(const std::string& initial) {
    entryInitial = initial;
    entryOpen = true;
    // Results left from an earlier entry are dropped, so a test must set the text or the cancel
    // after this call.
    entryText.reset();
    entryCancelled = false;
}

Platform::EntryState MemoryPlatform::pollTextEntry(std::string& text) {
    // Cancel wins over a text set at the same time, and it stays reported until the next
    // beginTextEntry.
    if (entryCancelled) {
        entryOpen = false;
        return EntryState::Cancelled;
    }
    if (entryText) {
        text = *entryText;
        entryOpen = false;
        // The text is used up, so acceptance is reported once. An empty string also counts as
        // accepted; only an unset one keeps the entry open.
        entryText.reset();
        return EntryState::Accepted;
    }
    return EntryState::Open;
}

bool MemoryPlatform::storeSecret(const std::string& account, const std::string& secret) {
    if (!secretStoreAvailable) return false;
    secrets[account] = secret;
    return true;
}

std::optional<std::string> MemoryPlatform::lookupSecret(const std::string& account) {
    if (!secretStoreAvailable) return std::nullopt;
    auto it = secrets.find(account);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
}

bool MemoryPlatform::clearSecret(const std::string& account) {
    if (!secretStoreAvailable) return false;
    // Erasing an unknown account also succeeds; only an unavailable store gives false.
    secrets.erase(account);
    return true;
}

Platform::HttpReply MemoryPlatform::httpPost(const std::string& url, const std::vector<uint8_t>& body,
                                             const std::string& contentType, size_t maxReplyBytes) {
    // Recorded before the reply is chosen, so failed requests show up too.
    requests.push_back({url, contentType, body});
    if (replies.empty()) {
        HttpReply r;
        r.error = "no reply scripted";
        return r;
    }
    HttpReply r = replies.front();
    replies.pop_front();
    // A body of exactly maxReplyBytes passes; one byte more turns the reply into a transport
    // failure with no status or body. The scripted reply is used up either way.
    if (r.transportOk && r.body.size() > maxReplyBytes) {
        HttpReply tooBig;
        tooBig.error = "reply too large";
        return tooBig;
    }
    return r;
}

bool MemoryPlatform::fileExists(Area area, const std::string& name) {
    return files.count({area, name}) != 0;
}

std::optional<std::vector<uint8_t>> MemoryPlatform::readFile(Area area, const std::string& name,
                                                             FileError* error) {
    // Matched by name alone, so the error applies in all areas and even to a stored file.
    // fileExists does not look here and may still report the file.
    if (auto e = readErrors.find(name); e != readErrors.end()) {
        if (e->second == ENOMEM) throw std::bad_alloc();
        if (error) {
            error->err = e->second;
            error->message = std::strerror(e->second);
        }
        return std::nullopt;
    }
    auto it = files.find({area, name});
    if (it == files.end()) {
        if (error) {
            error->err = ENOENT;
            error->message = std::strerror(ENOENT);
        }
        return std::nullopt;
    }
    // Clears an error left in the caller's object by an earlier call.
    if (error) *error = {};
    return it->second;
}

Platform::FileError MemoryPlatform::writeFileAtomic(Area area, const std::string& name, const uint8_t* data,
                                                    size_t size) {
    FileError e;
    // Checked before the map is touched, so a failed write keeps the old content. With both
    // conditions true, ENOSPC is reported.
    if (failWrites || area == Area::Resource) {
        e.err = failWrites ? ENOSPC : EROFS;
        e.message = std::strerror(e.err);
        return e;
    }
    files[{area, name}] = std::vector<uint8_t>(data, data + size);
    return e;
}

// These paths are labels only; the file methods look up by area and name instead.
std::string MemoryPlatform::pathOf(Area area, const std::string& name) {
    switch (area) {
    case Area::Save:
        return "save/" + name;
    case Area::Resource:
        return "resource/" + name;
    case Area::Plugin:
        return "plugin/" + name;
    case Area::External:
        break;
    }
    return name;
}
