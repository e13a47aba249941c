/*
 * Posts the player's best score to a score server and fetches the world table over HTTP, in two
 * halves. pump, on the session side, moves a finished reply or failure into the session, then
 * turns session->onlineRequest into a form-encoded request placed in the one-request slot queued_.
 * workerStep takes that request, starts the POST and polls it on each call until it is done, and
 * parseReply trims a query reply. The halves meet in queued_ and in the reply and failure fields,
 * each touched under mutex_.
 */
#include "play/ScoreTableClient.h"

#include "core/GameSession.h"
#include "core/PlayerProfile.h"
#include "platform/HttpPost.h"
#include "platform/Platform.h"

#include <OgreStringConverter.h>

#include <cmath>

namespace {

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Departure: values are form-encoded, not sent raw, so a name with "&" or "=" cannot break the
// form; the server decodes them. Letters, digits and "-._~" go as they are, every other byte as %XX.
std::string encodeFormValue(const std::string& value)
{
    // Bytes are taken as unsigned so a byte above 127 splits into two hex digits: "&" becomes %26
    // and byte 0xC3 becomes %C3.
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The engine's float text with its defaults: six significant digits.
std::string floatText(float v) { return encodeFormValue(Ogre::StringConverter::toString(v)); }

std::string unsignedDigits(uint32_t v) { return std::to_string(v); }

}  // namespace

// The host is what comes before the first colon, and without a colon the port is 80. Allowing five
// digits at most keeps the running port from overflowing, so "host:", "host:0" and "host:65536"
// all fail. out is written only on success.
bool parseScoreServerAddress(const std::string& text, ScoreServerAddress& out)
{
    const size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    if (host.empty() || host.size() > 253)
        return false;
    for (const char c : host)
        if (!isHostCharacter(c))
            return false;
    uint32_t port = 80;
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5)
            return false;
        port = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            port = port * 10 + static_cast<uint32_t>(c - '0');
        }
        if (port == 0 || port > 65535)
            return false;
    }
    out.host = host;
    out.port = static_cast<uint16_t>(port);
    return true;
}

ScoreTableClient::ScoreTableClient(GameSession* session, const std::string& server,
                                   const platform::HttpPost::Limits& limits)
    : session_(session)
{
    // An empty server leaves the client off silently. http_ exists only once enabled_ is set, and
    // workerStep checks enabled_ before using it.
    if (server.empty())
        return;
    ScoreServerAddress address;
    if (!parseScoreServerAddress(server, address)) {
        platform::showWarning("ScoreServer \"" + server + "\" is not host[:port]; scores stay offline");
        return;
    }
    enabled_ = true;
    baseUrl_ = "http://" + address.host + ":" + std::to_string(address.port);
    platform::HttpPost::globalInit();
    http_ = std::make_unique<platform::HttpPost>(limits);
}

ScoreTableClient::~ScoreTableClient() = default;

void ScoreTableClient::pump()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each flag is cleared as it is delivered, so a reply or a failure reaches the session
        // once.
        if (replyArrived_) {
            session_->scoreReplyReady = 1;
            session_->setScoreReply(replyText_);
            replyArrived_ = false;
            replyText_.clear();
        }
        if (queryFailed_) {
            session_->scoreUnavailable = 1;
            queryFailed_ = false;
        }
    }
    // Any other state, none included, promotes the queued request, so that request is built on the
    // next pump.
    switch (session_->onlineRequest) {
    case OnlineRequestUpload: postScore(); break;
    case OnlineRequestQuery: queryTop(); break;
    case OnlineRequestUploading:
    case OnlineRequestQuerying: break;
    default:
        session_->onlineRequest = session_->queuedRequest;
        session_->queuedRequest = OnlineRequestNone;
        break;
    }
}

std::string ScoreTableClient::scoreBody() const
{
    const PlayerProfile* profile = session_->profile;
    if (!profile)
        return "";
    const uint32_t mode = session_->selectedMode;
    const GameModeDef* def = profile->getMode(mode);
    const float best = def ? def->best : 0.0f;
    const uint32_t modePlays = def ? def->progress0 : 0;
    uint32_t allPlays = 0;
    for (uint32_t i = 0; i < profile->getModeCount(); ++i)
        allPlays += profile->getMode(i)->progress0;
    const uint32_t nameNumber = profile->getNameNumber();
    const uint32_t randomNumber = profile->getRandomNumber();
    const uint32_t counter = profile->profileCounter;

    // A check value sent with the score. For example, nameNumber 123456 and randomNumber 9000 give
    // 123 + 3 by integer division; best 41.7 adds 41, then 19 more; 5 mode plays take 10, 12 plays
    // over all modes take 12, and counter 7 adds 7, for 171.
    float check = static_cast<float>(nameNumber / 1000) + static_cast<float>(randomNumber / 3000);
    check += std::trunc(best);
    check = check - 1.0f + 20.0f;
    check -= 2.0f * static_cast<float>(modePlays);
    check -= static_cast<float>(allPlays);
    check += static_cast<float>(counter);

    return "Player_ID_A=" + unsignedDigits(nameNumber) + "&Player_ID_B=" + unsignedDigits(randomNumber) +
           "&Player_Name=" + encodeFormValue(session_->profileName) + "&Player_Score=" + floatText(best) +
           "&Player_GPCount=" + floatText(static_cast<float>(counter)) +
           "&Player_MPCount=" + floatText(static_cast<float>(allPlays)) +
           "&Player_OPCount=" + floatText(static_cast<float>(modePlays)) + "&Player_GVersion=" + floatText(1.004f) +
           "&Player_GBuild=" + floatText(10.0f) + "&Player_GMode=" + unsignedDigits(mode) +
           "&Player_Status=" + floatText(check);
}

std::string ScoreTableClient::queryBody() const
{
    const PlayerProfile* profile = session_->profile;
    if (!profile)
        return "";
    const GameModeDef* def = profile->getMode(session_->selectedMode);
    return "ViewMode=" + std::to_string(10) + "&PlayMode=" + unsignedDigits(session_->selectedMode) +
           "&Player_ID_A=" + unsignedDigits(profile->getNameNumber()) +
           "&Player_ID_B=" + unsignedDigits(profile->getRandomNumber()) +
           "&Player_Score=" + floatText(def ? def->best : 0.0f);
}

bool ScoreTableClient::handOver(Request request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // While the slot is taken, false comes back and the caller leaves onlineRequest as it was, so
    // the next pump tries again.
    if (queued_.code != OnlineRequestNone)
        return false;
    queued_ = std::move(request);
    return true;
}

void ScoreTableClient::postScore()
{
    // Off, or no profile to speak for: the request is dropped.
    if (!enabled_ || !session_->profile) {
        session_->onlineRequest = OnlineRequestNone;
        return;
    }
    if (handOver({OnlineRequestUploading, kUploadPath, scoreBody()}))
        session_->onlineRequest = OnlineRequestNone;
}

void ScoreTableClient::queryTop()
{
    // With no client or no profile, the list learns at once that no world table is coming; a query
    // that is handed over clears any earlier unavailability.
    if (!enabled_ || !session_->profile) {
        session_->onlineRequest = OnlineRequestNone;
        session_->scoreUnavailable = 1;
        return;
    }
    if (handOver({OnlineRequestQuerying, kQueryPath, queryBody()})) {
        session_->onlineRequest = OnlineRequestNone;
        session_->scoreUnavailable = 0;
    }
}

void ScoreTableClient::failQuery()
{
    std::lock_guard<std::mutex> lock(mutex_);
    queryFailed_ = true;
}

void ScoreTableClient::workerStep()
{
    if (!enabled_)
        return;
    if (workerRequest_ == OnlineRequestNone) {
        Request request;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping leaves an empty Request in the slot, freeing it for the next handOver while
            // this one runs.
            std::swap(request, queued_);
        }
        if (request.code == OnlineRequestNone)
            return;
        // A query that cannot start is reported as failed, so the list stops waiting; an upload
        // that cannot start is dropped.
        if (!http_->start(baseUrl_ + request.path, request.body, kContentType)) {
            if (request.code == OnlineRequestQuerying)
                failQuery();
            return;
        }
        workerRequest_ = request.code;
    }
    if (workerRequest_ == OnlineRequestUploading)
        pollUpload();
    else if (workerRequest_ == OnlineRequestQuerying)
        pollQuery();
}

void ScoreTableClient::pollUpload()
{
    // While step returns false the transfer is not finished, and the same request is polled again
    // on the next call.
    if (!http_->step())
        return;
    // The upload's answer is never used.
    http_->takeReply();
    workerRequest_ = OnlineRequestNone;
}

void ScoreTableClient::pollQuery()
{
    if (!http_->step())
        return;
    const std::optional<std::string> reply = http_->takeReply();
    workerRequest_ = OnlineRequestNone;
    if (reply)
        parseReply(*reply);
    else
        failQuery();
}

void ScoreTableClient::parseReply(const std::string& text)
{
    // Everything up to the first semicolon is dropped and later semicolons are removed, so
    // "x;1-a-2;" becomes "1-a-2". A reply with no semicolon counts as a failed query.
    const size_t first = text.find(';');
    if (first == std::string::npos) {
        failQuery();
        return;
    }
    std::string result;
    for (size_t i = first + 1; i < text.size(); ++i)
        if (text[i] != ';')
            result += text[i];
    std::lock_guard<std::mutex> lock(mutex_);
    replyText_ = std::move(result);
    replyArrived_ = true;
}
