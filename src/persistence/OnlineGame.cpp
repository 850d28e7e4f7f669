// What the title's online items and the ranking entry do with the service.
#include <cstring>

#include "game/MainCanvas.h"
#include "persistence/Online.h"
#include "platform/Platform.h"
#include "runtime/Connector.h"

namespace {

constexpr const char* kFailed = "通信に失敗しました";

// The login fields are fixed 15-byte arrays that need not end in a zero, so the length stops at
// the first zero or at 15. "abc" followed by zeros gives 3 bytes, a full field gives all 15.
std::string field(const int8_t* f) {
    return std::string(reinterpret_cast<const char*>(f), strnlen(reinterpret_cast<const char*>(f), 15));
}

} // namespace

// The old service and login are dropped before the address is parsed, so a rejected address leaves
// no service rather than the previous one. An empty address counts as success and turns the online
// items off.
bool MainCanvas::setOnlineService(const std::string& url, std::string* why) {
    m_sServiceBase.clear();
    m_bServicePlain = false;
    m_bLogin = false;
    m_sLoginOf.clear();
    if (url.empty()) return true;
    auto s = online::parseService(url, why);
    if (!s) return false;
    m_sServiceBase = s->base;
    m_bServicePlain = s->plain;
    // A newly set plain address must bring up the notice in onlineReady() again.
    m_bPlainWarned = false;
    return true;
}

bool MainCanvas::onlineReady() {
    if (m_sServiceBase.empty()) {
        m_sOnlineError = "no online service is set up";
        return false;
    }
    // The notice is information only: it shows once per address set, and the request goes ahead
    // afterwards.
    if (m_bServicePlain && !m_bPlainWarned) {
        m_bPlainWarned = true;
        m_platform.messageBox(
            "オンラインサービスの設定が http:// です。\nID とパスワードは暗号化されずに送られます。",
            "ZELVOR", Platform::MsgButtons::Ok);
    }
    return true;
}

std::string MainCanvas::getPostHed(const std::string& apl, const std::string& cmd, const std::string& prm) {
    return online::KzFile::getPostHed(field(LoginID), field(LoginPass), apl, cmd, prm);
}

// A login holds only for the ID and password it was made with; editing either field ends it here.
// The zero byte between them keeps "ab" with "c" distinct from "a" with "bc".
bool MainCanvas::loggedIn() {
    if (m_bLogin && m_sLoginOf != field(LoginID) + '\0' + field(LoginPass)) m_bLogin = false;
    return m_bLogin;
}

bool MainCanvas::auth() {
    m_bLogin = false;
    m_sLoginOf.clear();
    if (!onlineReady()) return false;
    const online::Identity who{field(LoginID), field(LoginPass)};
    auto nick =
        online::auth(m_platform, online::Service{m_sServiceBase, m_bServicePlain}, who, &m_sOnlineError);
    if (!nick) return false;
    m_sNickName = *nick;
    m_bLogin = true;
    // Must be set before saveStat(), which calls loggedIn(): with no matching pair there, the
    // fresh login would be dropped again.
    m_sLoginOf = who.id + '\0' + who.pass;
    m_sOnlineError.clear();
    // Remembered only now that the service has taken it.
    if (!who.id.empty()) m_platform.storeSecret(who.id, who.pass);
    saveStat();
    return true;
}

// The check loads for real, so on success the running game has become the local save. What is sent
// is the file's own bytes, not an image built from memory.
bool MainCanvas::sendSaveOnline() {
    if (!onlineReady() || !loggedIn()) {
        if (m_sOnlineError.empty()) m_sOnlineError = "not logged in";
        putMsg(kFailed, -1);
        return false;
    }
    // Only a local game that loads whole is sent.
    if (!loadGame(true, false)) {
        m_sOnlineError = "the local save does not load: " + m_sSaveError;
        putMsg(kFailed, -1);
        return false;
    }
    Platform::FileError err;
    auto image = m_platform.readFile(Platform::Area::Save, Connector::saveFileName("256"), &err);
    if (!image) {
        m_sOnlineError = "the local save cannot be read: " + err.message;
        putMsg(kFailed, -1);
        return false;
    }
    // Built after loadGame(), because its loadStat() refills both fields from the stat record and
    // the credential store.
    const online::Identity who{field(LoginID), field(LoginPass)};
    const online::Outcome o =
        online::upload(m_platform, online::Service{m_sServiceBase, m_bServicePlain}, who, *image);
    if (!o.ok) {
        m_sOnlineError = o.why;
        putMsg(kFailed, -1);
        return false;
    }
    m_sOnlineError.clear();
    return true;
}

// The received image is applied to the running game first and only then written to the file. A
// false from the file steps therefore still leaves the received game running.
bool MainCanvas::receiveSaveOnline() {
    if (!onlineReady() || !loggedIn()) {
        if (m_sOnlineError.empty()) m_sOnlineError = "not logged in";
        return false;
    }
    if (!loadStat()) {
        m_sOnlineError = "there is no login record";
        return false;
    }
    const online::Identity who{field(LoginID), field(LoginPass)};
    auto image =
        online::download(m_platform, online::Service{m_sServiceBase, m_bServicePlain}, who, &m_sOnlineError);
    if (!image) return false;
    std::string why;
    // The same all-or-nothing loader as a local load: a bad image changes
    // nothing.
    if (!applySaveImage(*image, &why)) {
        m_sOnlineError = "the received game is damaged: " + why;
        return false;
    }
    const std::string name = Connector::saveFileName("256");
    Platform::FileError err;
    auto old = m_platform.readFile(Platform::Area::Save, name, &err);
    // Identical bytes need neither a question nor a backup.
    if (old && *old != *image) {
        if (m_platform.messageBox("受信したデータで保存データを置き換えますか？", "ZELVOR",
                                  Platform::MsgButtons::YesNo) != Platform::MsgResult::Yes) {
            m_sOnlineError = "the player kept the local save";
            // Still a success: the received game is running, and only the file keeps the old save.
            return true;
        }
        // The backup comes before the replacement, so if it fails the local save is still
        // untouched.
        err = m_platform.writeFileAtomic(Platform::Area::Save, name + ".bak", old->data(), old->size());
        if (!err.ok()) {
            m_sOnlineError = "the backup of the local save could not be written: " + err.message;
            return false;
        }
    }
    err = m_platform.writeFileAtomic(Platform::Area::Save, name, image->data(), image->size());
    if (!err.ok()) {
        m_sOnlineError = "the received game could not be saved: " + err.message;
        return false;
    }
    m_iFileSize = static_cast<int32_t>(image->size());
    saveStat();
    m_sOnlineError.clear();
    return true;
}

std::string MainCanvas::onlinePageUrl(int32_t page) {
    if (m_sServiceBase.empty()) return {};
    return m_sServiceBase + (page == 0 ? online::kEntryPage : online::kStartPage);
}

// Tries a login only when no nickname is known yet. A failed one is not reported here; the
// placeholder name is returned instead.
J_String MainCanvas::rankingName() {
    // A new clear may be submitted.
    m_bSend = false;
    m_sRankComment = J_String();
    if (m_sNickName.empty() && !field(LoginID).empty() && !m_sServiceBase.empty()) {
        if (field(LoginPass).empty()) loadStat();
        auth();
    }
    if (m_sNickName.empty()) return J_String("NO-NAME         ");
    return J_String(m_sNickName.c_str());
}

bool MainCanvas::sendRank() {
    if (m_bSend) return false;
    // Set before the request, so a failed attempt also counts; rankingName() opens the next one.
    m_bSend = true;
    std::optional<online::Rank> rank;
    if (onlineReady()) {
        const online::Identity who{field(LoginID), field(LoginPass)};
        rank = online::sendRank(m_platform, online::Service{m_sServiceBase, m_bServicePlain}, who,
                                m_sba[sba::stage], getDateTime()._toCP(), m_sRankComment._toCP(),
                                &m_sOnlineError);
    }
    // With 120 entrants and rank 7 the text reads "120 人中 7 位".
    m_sRankResult = rank ? J_String::fromUtf8(std::to_string(rank->entrants) + " 人中 " +
                                              std::to_string(rank->rank) + " 位")
                         : J_String::fromUtf8(kFailed);
    // Recorded whether or not the service answered, and before saveGame() so that the saved image
    // holds it.
    m_la[la::bestRanking] = m_la[la::funds] + m_la[la::trackBook];
    m_iState = screen::rankingResult;
    saveGame(false);
    return rank.has_value();
}
