#pragma once
// CheckInetConnection: whether a well-known page answers with its marker near its start, so
// that adverts start only on a working connection (not on a captive portal or a proxy).
#include <functional>
#include <string>

#include "engine/platform/http.h"

namespace iBrelServices {

class CheckInetConnection {
 public:
  static constexpr int kReadChars = 80;

  CheckInetConnection(std::string checkPage, std::string marker);

  // Asks the check page; `answer` runs on the main thread once the request has ended.
  // Dropping the checker cancels the request and the answer never comes.
  void HaveInetConnection(std::function<void(bool)> answer = {});
  bool done() const { return done_; }
  bool result() const { return result_; }

  // The first 80 characters of the page, padded with NUL, or empty text on any failure.
  static std::string GetHtmlFromUri(const engine::HttpResponse& response);
  // The result table over that text: true only with the marker inside it.
  static bool Judge(const std::string& html, const std::string& marker);

 private:
  std::string checkPage_;
  std::string marker_;
  engine::HttpRequest request_;
  bool done_ = false;
  bool result_ = false;
};

}  // namespace iBrelServices
