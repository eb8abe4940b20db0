/*
 * Decides whether the internet is reachable by fetching a page and looking for a marker text in
 * its beginning. Callers start a check and then poll done() or pass a callback; each start clears
 * the previous result.
 */
#include "ads/inet_check.h"

#include "engine/core/game.h"
#include "engine/core/log.h"

using namespace engine;

namespace iBrelServices {

CheckInetConnection::CheckInetConnection(std::string checkPage, std::string marker)
    : checkPage_(std::move(checkPage)), marker_(std::move(marker)) {}

void CheckInetConnection::HaveInetConnection(std::function<void(bool)> answer) {
  done_ = false;
  result_ = false;
  HttpOptions opt;
  opt.read_chars = kReadChars;
  request_ = Game::get().http().get(
      checkPage_,
      [this, answer = std::move(answer)](const HttpResponse& r) {
        result_ = Judge(GetHtmlFromUri(r), marker_);
        done_ = true;
        if (answer) answer(result_);
      },
      opt);
}

std::string CheckInetConnection::GetHtmlFromUri(const HttpResponse& r) {
  // 299 counts as a failure, as it always has.
  if (r.network_error || r.status < 200 || r.status > 298) return {};
  // One read of at most 80 characters into an 80-character buffer; the unfilled rest stays NUL.
  std::string text = r.body;
  std::size_t chars = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
  // so a two-byte letter counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  // A body of 30 characters gets 50 NULs. Even an empty successful page is thus not an empty
  // string, which Judge takes as a failed request.
  text.append(kReadChars > static_cast<int>(chars) ? kReadChars - chars : 0, '\0');
  return text;
}

bool CheckInetConnection::Judge(const std::string& html, const std::string& marker) {
  if (html.empty()) return false;
  // find would report an empty marker in any text, so it is ruled out first.
  if (!marker.empty() && html.find(marker) != std::string::npos) return true;
  log::warning("Redirecting since the beginning of googles html");
  return false;
}

}  // namespace iBrelServices
