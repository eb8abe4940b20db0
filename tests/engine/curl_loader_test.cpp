#include "engine/platform/curl_loader.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

TEST(CurlLoader, ResolvesTheWholeTableOnceAndNamesWhatIsMissing) {
  std::string error;
  const CurlApi* curl = load_curl("libcurl.so.4", &error);
  ASSERT_NE(curl, nullptr) << error;
  EXPECT_EQ(load_curl("libcurl.so.4", &error), curl);
  // Every slot filled: a gap would only show as a crash on the first request that uses it.
  const void* const* slot = reinterpret_cast<const void* const*>(curl);
  for (std::size_t i = 0; i < sizeof(CurlApi) / sizeof(void*); ++i) EXPECT_NE(slot[i], nullptr) << "slot " << i;
  CURL* easy = curl->easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(curl->easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
  curl->easy_cleanup(easy);

  // A failure gives the same reason every time.
  for (int attempt = 0; attempt < 2; ++attempt) {
    error.clear();
    EXPECT_EQ(load_curl("libmindquarry-no-curl.so.4", &error), nullptr);
    EXPECT_TRUE(error.starts_with("cannot load libmindquarry-no-curl.so.4: ")) << error;
    EXPECT_NE(error.find("cannot open shared object file"), std::string::npos) << error;
  }
}
