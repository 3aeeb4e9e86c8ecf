/*
 * Checks how addresses are judged before the game opens them. checkUrlForm looks at the text alone
 * and returns a verdict, checkUrl adds the demand that the address is on the settings' list, and
 * describe turns a result and its address into a message. The table holds one address for each way
 * of passing or failing, and the tests after it cover the list, the length limit and the wording.
 */
#include <gtest/gtest.h>

#include "engine/services/url_check.hpp"

using namespace engine::services;

namespace {
// One row of the table; name becomes part of the test's name and so must be unique and free of
// spaces and punctuation other than underscores.
struct UrlCase {
  const char* name;
  const char* url;
  UrlVerdict verdict;
};
class UrlForm : public testing::TestWithParam<UrlCase> {};
}  // namespace

TEST_P(UrlForm, IsJudgedByItsSchemeHostAndCharacters) {
  UrlCheck c = checkUrlForm(GetParam().url);
  EXPECT_EQ(c.verdict, GetParam().verdict) << GetParam().url << ": " << describe(c, GetParam().url);
}

// The verdict depends on where the fault lies: "$(" inside the host gives BadHost, while the same
// characters in the path give BadCharacter. A percent sign needs two hexadecimal digits after it,
// so %20 passes, while %zz and a final % are BadEscape. An empty address or one without a scheme
// counts as NotHttp. Letter case in the scheme and host does not matter.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlForm,
    testing::Values(
        UrlCase{"store_query", "https://play.example/store/apps/details?id=com.studio.game&hl=en",
                UrlVerdict::Accepted},
        UrlCase{"plain_http", "http://grinhouse.example", UrlVerdict::Accepted},
        UrlCase{"upper_case_port_escape", "HTTPS://Grinhouse.Example:8443/a%20b#top",
                UrlVerdict::Accepted},
        UrlCase{"file_scheme", "file:///etc/passwd", UrlVerdict::NotHttp},
        UrlCase{"javascript_scheme", "javascript:alert(1)", UrlVerdict::NotHttp},
        UrlCase{"mailto_scheme", "mailto:someone@grinhouse.example", UrlVerdict::NotHttp},
        UrlCase{"ftp_scheme", "ftp://grinhouse.example/", UrlVerdict::NotHttp},
        UrlCase{"no_scheme", "//grinhouse.example/", UrlVerdict::NotHttp},
        UrlCase{"empty", "", UrlVerdict::NotHttp},
        UrlCase{"no_host", "https://", UrlVerdict::BadHost},
        UrlCase{"user_info", "https://user@grinhouse.example/", UrlVerdict::BadHost},
        UrlCase{"host_starts_with_dash", "https://-rf.example/", UrlVerdict::BadHost},
        UrlCase{"bad_port", "https://grinhouse.example:80x/", UrlVerdict::BadHost},
        UrlCase{"command_in_host", "https://grin$(reboot).example/", UrlVerdict::BadHost},
        UrlCase{"double_quote", "https://grinhouse.example/\"onload", UrlVerdict::BadCharacter},
        UrlCase{"single_quote", "https://grinhouse.example/it's", UrlVerdict::BadCharacter},
        UrlCase{"semicolon", "https://grinhouse.example/a;reboot", UrlVerdict::BadCharacter},
        UrlCase{"space", "https://grinhouse.example/a b", UrlVerdict::BadCharacter},
        UrlCase{"command_substitution", "https://grinhouse.example/$(touch /tmp/pwned)",
                UrlVerdict::BadCharacter},
        UrlCase{"backticks", "https://grinhouse.example/`id`", UrlVerdict::BadCharacter},
        UrlCase{"pipe", "https://grinhouse.example/a|b", UrlVerdict::BadCharacter},
        UrlCase{"backslash", "https://grinhouse.example/a\\b", UrlVerdict::BadCharacter},
        UrlCase{"newline", "https://grinhouse.example/a\nb", UrlVerdict::BadCharacter},
        UrlCase{"non_ascii", "https://grinhouse.example/caf\xc3\xa9", UrlVerdict::BadCharacter},
        UrlCase{"percent_at_end", "https://grinhouse.example/100%", UrlVerdict::BadEscape},
        UrlCase{"percent_not_hex", "https://grinhouse.example/%zz", UrlVerdict::BadEscape}),
    [](const auto& info) { return std::string(info.param.name); });

// The list is matched by the whole address and not by its beginning: adding ?x=1 to an allowed
// address makes it a different one, which is refused.
TEST(UrlCheck, AWellFormedAddressMustAlsoComeFromTheSettings) {
  std::vector<std::string> allowed{"https://grinhouse.example/privacy"};
  EXPECT_TRUE(checkUrl("https://grinhouse.example/privacy", allowed).accepted());
  EXPECT_EQ(checkUrl("https://grinhouse.example/privacy?x=1", allowed).verdict,
            UrlVerdict::NotFromSettings);
  // The form is judged first: a bad address is named for what is wrong with it.
  EXPECT_EQ(checkUrl("file:///etc/passwd", allowed).verdict, UrlVerdict::NotHttp);
}

TEST(UrlCheck, OverlongAddressesAreRefused) {
  // The prefix alone puts this 26 bytes over the limit, whatever the limit is. The rest is plain
  // letters, so length is the only possible reason for refusal.
  std::string url = "https://grinhouse.example/" + std::string(kMaxUrlLength, 'a');
  EXPECT_EQ(checkUrlForm(url).verdict, UrlVerdict::TooLong);
}

TEST(UrlCheck, DescriptionsNameTheOffendingCharacter) {
  // Positions count from zero: the prefix fills 0 to 25, 'a' is at 26 and ';' at 27.
  std::string url = "https://grinhouse.example/a;b";
  // "https://grinhouse.example/" is 26 bytes, so ';' sits at 27.
  EXPECT_EQ(describe(checkUrlForm(url), url),
            "contains ';' at position 27, which is not allowed in an address");
  EXPECT_EQ(describe(checkUrlForm("file:///x"), "file:///x"),
            "uses the scheme 'file:' (only http and https are opened)");
}
