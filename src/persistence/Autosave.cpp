// Autosaves: a few recent copies of the running game beside the player's
// own save, written without ever touching it.
//
// Each autosave is a folder "autosave/N" of the save folder holding the two
// files of a save, so it can be loaded like one. "autosave/index" names the
// folders newest first with the game clock of each. A new autosave goes into
// a folder that is not listed, else into the oldest one; it is listed first
// only when its image was written whole, so a failed autosave leaves the
// index and every listed autosave as they were.
#include "game/MainCanvas.h"
#include "platform/Platform.h"
#include "runtime/Connector.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

namespace {

constexpr int64_t kDayMs = 86400000LL;
constexpr const char* kIndexName = "autosave/index";

std::string slotFile(int32_t slot, const char* number) {
    return "autosave/" + std::to_string(slot) + "/" + Connector::saveFileName(number);
}

// The index file's lines "slot clock"; unreadable lines, unknown or repeated
// slots are skipped, so a damaged index loses at most its own entries.
std::vector<MainCanvas::AutosaveEntry> parseIndex(const std::vector<uint8_t>& bytes) {
    std::vector<MainCanvas::AutosaveEntry> out;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line) && out.size() < size_t(MainCanvas::kAutosaveSlots)) {
        std::istringstream ls(line);
        MainCanvas::AutosaveEntry e;
        if (!(ls >> e.slot >> e.clock)) continue;
        if (e.slot < 1 || e.slot > MainCanvas::kAutosaveSlots) continue;
        if (std::any_of(out.begin(), out.end(), [&](const auto& o) { return o.slot == e.slot; })) continue;
        out.push_back(e);
    }
    return out;
}

std::string indexText(const std::vector<MainCanvas::AutosaveEntry>& list) {
    std::string s;
    for (const auto& e : list)
        s += std::to_string(e.slot) + " " + std::to_string(e.clock) + "\n";
    return s;
}

} // namespace

std::vector<MainCanvas::AutosaveEntry> MainCanvas::autosaves() {
    Platform::FileError err;
    auto bytes = platform().readFile(Platform::Area::Save, kIndexName, &err);
    if (!bytes) return {};
    return parseIndex(*bytes);
}

void MainCanvas::scheduleAutosave() {
    m_lAutosaveDue = m_iAutosaveDays > 0 ? m_la[la::clock] + int64_t{m_iAutosaveDays} * kDayMs : 0;
}

void MainCanvas::autosaveIfDue() {
    if (m_iAutosaveDays <= 0 || m_iState != screen::game) return;
    // The interval may have been set or changed while a game runs.
    if (m_lAutosaveDue == 0 || m_lAutosaveDue > m_la[la::clock] + int64_t{m_iAutosaveDays} * kDayMs) {
        scheduleAutosave();
        return;
    }
    if (m_la[la::clock] < m_lAutosaveDue) return;
    // A bankrupt company is leaving the game; its autosave would only go
    // bankrupt again.
    if (m_iCapitalState >= 5) return;
    autosave();
}

bool MainCanvas::autosave() {
    const auto t0 = std::chrono::steady_clock::now();
    AutosaveResult& r = m_autosaveResult;
    ++r.count;
    r.ok = false;
    r.error.clear();
    r.bytes = 0;
    scheduleAutosave();

    std::vector<AutosaveEntry> list = autosaves();
    // A folder not listed, else the oldest listed.
    int32_t slot = 0;
    for (int32_t s = 1; s <= kAutosaveSlots && slot == 0; ++s)
        if (std::none_of(list.begin(), list.end(), [s](const AutosaveEntry& e) { return e.slot == s; }))
            slot = s;
    if (slot == 0) slot = list.back().slot;
    r.slot = slot;

    // The image as the save writes it; the running game keeps its own mark
    // of whether the player has saved.
    const int8_t oldMarker = m_sba[sba::savedGame];
    m_sba[sba::savedGame] = 2;
    settleForSave();
    std::vector<uint8_t> image;
    std::string why;
    bool ok = writeSaveImage(image, &why);
    m_sba[sba::savedGame] = oldMarker;
    if (ok) {
        // Each folder holds a whole save: the stat record (as saveStat
        // writes it, never with a password) beside the image.
        std::vector<uint8_t> stat(1 + 15 + 47, 0);
        stat[0] = 1;
        std::memcpy(stat.data() + 1, LoginID, 15);
        // The image is replaced atomically, so until it is whole the folder
        // keeps the autosave it had. Should the index then not be written,
        // the folder holds the new game under the old one's date, still the
        // oldest: the next autosave takes it again.
        auto write = [this](const std::string& name, const void* data, size_t size) {
            return platform().writeFileAtomic(Platform::Area::Save, name, static_cast<const uint8_t*>(data),
                                              size);
        };
        Platform::FileError e = write(slotFile(slot, "256"), image.data(), image.size());
        if (e.ok()) e = write(slotFile(slot, "0"), stat.data(), stat.size());
        if (e.ok()) {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [slot](const AutosaveEntry& a) { return a.slot == slot; }),
                       list.end());
            list.insert(list.begin(), AutosaveEntry{slot, m_la[la::clock]});
            const std::string text = indexText(list);
            e = write(kIndexName, text.data(), text.size());
        }
        if (!e.ok()) {
            ok = false;
            why = "the autosave could not be written: " + e.message;
        }
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) {
        r.error = why;
        if (!m_bAutosaveFailTold) {
            m_bAutosaveFailTold = true;
            putMsg("自動保存できませんでした", 4000);
        }
        return false;
    }
    m_bAutosaveFailTold = false;
    r.ok = true;
    r.bytes = static_cast<int32_t>(image.size());
    return true;
}

bool MainCanvas::loadAutosave(int32_t n) {
    m_sSaveError.clear();
    const std::vector<AutosaveEntry> list = autosaves();
    if (n < 1 || n > static_cast<int32_t>(list.size())) {
        m_sSaveError = "there is no autosave " + std::to_string(n);
        return false;
    }
    Platform::FileError err;
    auto image = platform().readFile(Platform::Area::Save, slotFile(list[size_t(n - 1)].slot, "256"), &err);
    if (!image) {
        m_sSaveError = "the autosave could not be read: " + err.message;
        putMsg("保存データが壊れているため読み込めません", -1);
        return false;
    }
    std::string why;
    if (!applySaveImage(*image, &why)) {
        m_sSaveError = why;
        putMsg("保存データが壊れているため読み込めません", -1);
        return false;
    }
    m_iFileSize = static_cast<int32_t>(image->size());
    return true;
}

bool MainCanvas::startFromAutosave(int32_t n) {
    if (n < 1 || n > static_cast<int32_t>(autosaves().size())) return false;
    m_iStartAutosave = n;
    m_bStartContinue = true;
    m_iState = screen::preparing;
    return true;
}
