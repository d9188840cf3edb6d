/*
 * Checks how the application meets its surroundings: the settings file, the data folder, the web
 * browser and the command line. The first three work in a fresh temporary folder for each test and
 * steer the code through real files and environment variables. Settings live in one object shared
 * by the whole process, so they are reset around each settings test, and captured log lines show
 * what was reported. Browser tests start a real script in place of a browser and wait for the file
 * it leaves behind. Command lines need none of this: tables pair arguments with the expected
 * result or error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Browser.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Paths.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a caller sees a failed comparison and
// not an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // caller goes on. Binary mode keeps the odd bytes some tests write exactly as given.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// A private temporary folder, and environment variables put back as they were.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        std::string tmpl = (fs::temp_directory_path() / "zv_app_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer, and the final name is only known afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        for (const auto& [name, value] : savedEnv_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // With an error code, a cleanup that fails does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetEnv(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer hold after setenv or unsetenv.
        savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        // No value removes the variable, while an empty string leaves it set but empty. The data
        // folder test relies on that difference.
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::string dir_;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

// --- Settings ---------------------------------------------------------------------------------

class SettingsTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Values loaded by an earlier test in this process would otherwise still be in force.
        Settings::Get().Reset();
    }
    void TearDown() override {
        Settings::Get().Reset();
        TempDirTest::TearDown();
    }
    /// Writes a settings file and loads it.
    bool LoadText(const std::string& text) {
        // The path is kept because the log names the file, and tests match their expected lines
        // against it. Each call overwrites the same file, so a second load in one test sees only
        // the new text.
        path_ = dir_ + "/zorvane.toml";
        WriteFile(path_, text);
        return Settings::Get().Load(path_);
    }
    Settings& settings() { return Settings::Get(); }
    std::string path_;
};

TEST_F(SettingsTest, DefaultsBuildServiceAddressesFromTheRegion) {
    const std::pair<const char*, const char*> expected[] = {
        {"aws.region", "us-east-1"},
        {"aws.identity_pool_id", "us-east-1:00000000-0000-0000-0000-000000000000"},
        {"aws.cognito_identity_url", "https://cognito-identity.us-east-1.amazonaws.com"},
        {"aws.cognito_sync_url", "https://cognito-sync.us-east-1.amazonaws.com"},
        {"aws.dynamodb_url", "https://dynamodb.us-east-1.amazonaws.com"},
        {"facebook.graph_url", "https://graph.facebook.com"},
        {"facebook.app_id", ""},
        {"facebook.client_token", ""},
        {"net.probe_url", ""},  // offline until a deployment names its probe
        {"ads.network_url", ""},
        {"store.page_url", "https://example.com/zorvane"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(settings().String(key), value) << key;
    EXPECT_EQ(settings().Number("net.connect_timeout"), 5.0);
    EXPECT_EQ(settings().Number("net.total_timeout"), 15.0);

    // A deployment that only names its region gets that region's endpoints.
    ASSERT_TRUE(LoadText("[aws]\nregion = \"eu-west-1\"\n"));
    // The file does not name this key, so the region can only get here through the default
    // address, which refers to aws.region instead of spelling a region out.
    EXPECT_EQ(settings().String("aws.dynamodb_url"), "https://dynamodb.eu-west-1.amazonaws.com");
    EXPECT_EQ(settings().String("aws.cognito_sync_url"),
              "https://cognito-sync.eu-west-1.amazonaws.com");
}

TEST_F(SettingsTest, FileOverridesOnlyTheKeysItNames) {
    Log::Capture log;
    ASSERT_TRUE(
        LoadText("ads.app_id = \"ca-app-1\"\n"
                 "[net]\n"
                 "probe_url = \"http://127.0.0.1:8080/ping\"\n"
                 "connect_timeout = 2      # an integer is fine for a number\n"
                 "total_timeout = 7.5\n"
                 "[aws]\n"
                 "dynamodb_url = \"http://127.0.0.1:4567\"\n"));
    // Dotted keys and keys under a table header name the same settings, and the integer 2 is taken
    // for a number, so nothing here deserves a log line.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(settings().String("ads.app_id"), "ca-app-1");
    EXPECT_EQ(settings().String("net.probe_url"), "http://127.0.0.1:8080/ping");
    // Not named in the file: its default follows net.probe_url, which is why both are empty until
    // a probe is set.
    EXPECT_EQ(settings().String("ads.network_url"), "http://127.0.0.1:8080/ping");
    EXPECT_EQ(settings().Number("net.connect_timeout"), 2.0);
    EXPECT_EQ(settings().Number("net.total_timeout"), 7.5);
    EXPECT_EQ(settings().String("aws.dynamodb_url"), "http://127.0.0.1:4567");
    EXPECT_EQ(settings().String("aws.region"), "us-east-1");
    EXPECT_EQ(settings().String("store.page_url"), "https://example.com/zorvane");

    // Loading again starts from the defaults, not from the previous file.
    ASSERT_TRUE(LoadText("[store]\npage_url = \"https://store.test/z\"\n"));
    // The second file says nothing about the probe, so a value left over from the first load would
    // show here.
    EXPECT_EQ(settings().String("net.probe_url"), "");
    EXPECT_EQ(settings().String("store.page_url"), "https://store.test/z");
}

TEST_F(SettingsTest, MalformedFileNamesItsLineAndKeepsTheDefaults) {
    Log::Capture log;
    EXPECT_FALSE(
        LoadText("[aws]\n"
                 "region = \"eu-west-1\"\n"
                 "identity_pool_id = \"unterminated\n"));
    ASSERT_EQ(log.Lines().size(), 1u);
    // The string opened on the third line never closes, and that line is the one reported.
    EXPECT_TRUE(log.Contains(path_ + ":3:")) << log.Lines()[0];
    EXPECT_EQ(settings().String("aws.region"), "us-east-1");

    log.Clear();
    // A missing file is refused in the same way, with a log line that names the path.
    EXPECT_FALSE(settings().Load(dir_ + "/missing.toml"));
    EXPECT_TRUE(log.Contains(dir_ + "/missing.toml"));
    EXPECT_EQ(settings().String("aws.region"), "us-east-1");
}

TEST_F(SettingsTest, ValueOfTheWrongKindKeepsThatKeysDefault) {
    Log::Capture log;
    // Load still succeeds, since the file parses and only single values are wrong. TOML accepts
    // nan as a float, but it is refused as a setting, and the [store.page_url] header makes a
    // table where a string belongs.
    ASSERT_TRUE(
        LoadText("[net]\n"
                 "connect_timeout = \"fast\"\n"
                 "total_timeout = nan\n"
                 "probe_url = \"http://127.0.0.1:9/\"\n"
                 "[aws]\n"
                 "region = 5\n"
                 "[store.page_url]\n"
                 "address = \"x\"\n"));
    // One line for each of the four bad values; the valid probe_url adds none.
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_TRUE(log.Contains(path_ + ": 'net.connect_timeout' must be a number"));
    EXPECT_TRUE(log.Contains(path_ + ": 'net.total_timeout' must be a number"));
    EXPECT_TRUE(log.Contains(path_ + ": 'aws.region' must be a string"));
    EXPECT_TRUE(log.Contains(path_ + ": 'store.page_url' must be a string"));
    EXPECT_EQ(settings().Number("net.connect_timeout"), 5.0);
    EXPECT_EQ(settings().Number("net.total_timeout"), 15.0);
    EXPECT_EQ(settings().String("aws.region"), "us-east-1");
    EXPECT_EQ(settings().String("store.page_url"), "https://example.com/zorvane");
    // The well-formed key of the same file still counts.
    EXPECT_EQ(settings().String("net.probe_url"), "http://127.0.0.1:9/");

    // Set applies the same check of kinds as a file does: text for a number is turned down, while
    // the whole number 3 is accepted and read back as 3.0.
    EXPECT_FALSE(settings().Set("net.connect_timeout", std::string("fast")));
    EXPECT_TRUE(settings().Set("net.connect_timeout", 3));
    EXPECT_EQ(settings().Number("net.connect_timeout"), 3.0);
}

TEST_F(SettingsTest, UnknownKeysAreLoggedWithASuggestionAndIgnored) {
    Log::Capture log;
    ASSERT_TRUE(
        LoadText("aws.regoin = \"eu-west-1\"\n"
                 "[sound]\n"
                 "volume = 3\n"
                 "[store]\n"
                 "page_url = \"https://store.test/z\"\n"));
    // An unknown table is reported once under its own name, not once for each key in it. A
    // suggestion comes with the near miss 'aws.regoin', while the line for 'sound' has none.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("unknown key 'aws.regoin' ignored (did you mean 'aws.region'?)"));
    EXPECT_TRUE(log.Contains(path_ + ": unknown key 'sound' ignored"));
    EXPECT_EQ(settings().String("aws.region"), "us-east-1");
    EXPECT_EQ(settings().String("store.page_url"), "https://store.test/z");

    // A key cannot forge a line of the log.
    log.Clear();
    // The doubled backslash puts the two characters \n into the file, which the parser turns into
    // a real line break inside the key. The log has to print it as \x0a for the message to stay on
    // one line.
    ASSERT_TRUE(LoadText("\"x\\nsettings: all is well\" = 1\n"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("unknown key 'x\\x0asettings: all is well' ignored"))
        << log.Lines()[0];
}

TEST_F(SettingsTest, SecretsNeverReachTheLogOrTheDump) {
    const std::string token = "tok-7f3a9c";
    Log::Capture log;
    // The token is stored under the right key and again under a misspelt one. The second is the
    // harder case: the key is unknown, so only its name may be logged and not its value.
    ASSERT_TRUE(
        LoadText("[facebook]\n"
                 "app_id = \"12345\"\n"
                 "client_token = \"" +
                 token +
                 "\"\n"
                 "client_tokn = \"" +
                 token +
                 "\"\n"
                 "[store]\n"
                 "page_url = \"https://store.test/${facebook.client_token}\"\n"));
    // Code that asks for the setting still gets the real value; the hiding applies to the dump and
    // the log.
    EXPECT_EQ(settings().String("facebook.client_token"), token);
    // A secret is not pasted into another setting.
    EXPECT_EQ(settings().String("store.page_url"), "https://store.test/${facebook.client_token}");

    std::string dump = settings().Dump();
    EXPECT_EQ(dump.find(token), std::string::npos) << dump;
    // The key is still listed, so a reader of the dump can tell that it exists without seeing its
    // value.
    EXPECT_NE(dump.find("facebook.client_token = (hidden)\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("facebook.app_id = \"12345\"\n"), std::string::npos) << dump;
    // The dump shows the expanded address, with the region already filled in.
    EXPECT_NE(dump.find("aws.dynamodb_url = \"https://dynamodb.us-east-1.amazonaws.com\"\n"),
              std::string::npos)
        << dump;
    EXPECT_TRUE(log.Contains("unknown key 'facebook.client_tokn'"));
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(token), std::string::npos);

    // The key's name alone decides, in upper case as well: API_KEY counts as secret, while
    // identity_pool_id does not.
    EXPECT_TRUE(Settings::IsSecret("aws.secret_access_key"));
    EXPECT_TRUE(Settings::IsSecret("ads.API_KEY"));
    EXPECT_FALSE(Settings::IsSecret("aws.identity_pool_id"));
}

// A file the game cannot use keeps every default and says why in one line that names the
// file and the line, and never quotes what the file holds.
TEST_F(SettingsTest, AFileThatCannotBeUsedIsRefusedInOneLine) {
    // Twenty digits exceed the largest signed 64-bit integer, 9223372036854775807, so without
    // quotes this cannot be read as a TOML integer. The message must explain that without
    // repeating the digits.
    const std::string secret = "12345678901234567890";
    struct Case {
        const char* name;
        std::string text;
        const char* says;  // with the file, ":<line>: " in front
        int line;
    };
    // Each text breaks at a chosen place, and the number is the line the message must name: "cut
    // short" has two line ends before its broken bytes, so it says 3. The encoding is checked
    // throughout the file, comments included, as the surrogate case shows.
    const Case cases[] = {
        {"20-digit secret unquoted", "[facebook]\nclient_token = " + secret + "\n",
         "not representable", 2},
        {"secret as a bare word", "facebook.client_token = tok7f3a9c\n", "", 1},
        {"secret with a bad escape", "facebook.client_token = \"tok7f3a9c\\q\"\n", "escape", 1},
        {"stray byte", "aws.region = \"eu\"\nstore.page_url = \"a\xff\"\n", "not valid UTF-8", 2},
        {"overlong slash", "aws.region = \"\xc0\xaf\"\n", "not valid UTF-8", 1},
        {"surrogate", "# \xed\xa0\x80\n", "not valid UTF-8", 1},
        {"cut short", "aws.region = \"x\"\n\n\xe2\x82", "not valid UTF-8", 3},
        {"letter outside a string", "\xd0\xb1", "outside a string or comment", 1},
        {"letter after a value", "aws.region = \"x\"\xd0\xb1\n", "outside a string or comment", 1},
        {"letter as a table name", "\n[\xc3\xa9]\n", "outside a string or comment", 2},
        {"letter in a number", "net.total_timeout = 1\xc3\xa9\n", "outside a string or comment", 1},
        {"letter after a line-ending backslash",
         "store.page_url = \"\"\"a\\\n   \n  \xd0\xb1\"\"\"\n", "outside a string or comment", 3},
        {"letter after a closing run of quotes", "store.page_url = \"\"\"a\"\"\"\"\xd0\xb1\"\n",
         "outside a string or comment", 1},
        {"letter after a backslash", "store.page_url = \"\"\"\\\xd0\xb1\"\"\"\n",
         "outside a string or comment", 1},
        // The parser reads a value that begins with a digit or a sign up to white space,
        // quotes and all.
        {"letter in a number past a quote", "x = {y = 19\"quo\xcb\x85\"}\n",
         "outside a string or comment", 1},
        {"letter in a number past a dot", "net.total_timeout = 1.\"\xc3\xa9\"\n",
         "outside a string or comment", 1},
        {"letter in a date-time", "x = [\n  1979-05-27 \"\xc3\xa9\"]\n",
         "outside a string or comment", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count of one line covers this file alone.
        Log::Capture log;
        EXPECT_FALSE(LoadText(c.text));
        ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
        const std::string line = log.Lines()[0];
        EXPECT_NE(line.find(path_ + ":" + std::to_string(c.line) + ": "), std::string::npos)
            << line;
        // An empty text is found at position 0 of any line, so the bare-word case checks the place
        // and the secrecy but leaves the wording open.
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_NE(line.find("using the defaults"), std::string::npos) << line;
        // Neither the secrets nor the offending letters may be quoted back, not even in part:
        // "tok" and "7f3a9c" each catch a fragment of the token.
        for (const char* part : {secret.c_str(), "tok", "7f3a9c", "\xd0\xb1", "\xc3\xa9"})
            EXPECT_EQ(line.find(part), std::string::npos) << line;
        // Some cases hold a valid region before the fault, so this also shows that the part
        // already read is dropped.
        EXPECT_EQ(settings().String("aws.region"), "us-east-1");
        EXPECT_EQ(settings().String("facebook.client_token"), "");
    }

    // Letters beyond ASCII are welcome in strings and comments, and a byte order mark leads.
    Log::Capture log;
    ASSERT_TRUE(LoadText(
        "\xef\xbb\xbf# \xd0\xba\xd0\xbe\xd0\xbc\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\n"
        "store.page_url = \"https://store.test/\xd0\xb1\xc3\xa9\xf0\x9f\x8e\x88\" # \xd0\xb1\n"
        "ads.app_id = '\xc3\xa9'\n"
        "facebook.dialog_url = \"\"\"\n\xd0\xb1\\\n   x\"\"\"\"\n"
        "\"\xc3\xa9\" = 1\n"
        "a-1.\"\xc3\xa9\" = [1979-05-27, \"\xc3\xa9\"]\n"));
    EXPECT_EQ(settings().String("store.page_url"),
              "https://store.test/\xd0\xb1\xc3\xa9\xf0\x9f\x8e\x88");
    EXPECT_EQ(settings().String("ads.app_id"), "\xc3\xa9");
    // TOML drops the line break right after the opening quotes, and the backslash at the line's
    // end swallows the break and the spaces after it. Of the four closing quotes the first belongs
    // to the text, which leaves the letter, x and one quote.
    EXPECT_EQ(settings().String("facebook.dialog_url"), "\xd0\xb1x\"");
    // Just the two unknown names are logged. The dotted one is reported by its first part, 'a-1'.
    ASSERT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("unknown key 'a-1' ignored")) << log.Lines()[1];

    // A folder where the file should be.
    log.Clear();
    // On Linux, opening a folder for reading can succeed and only the read then fails, so this is
    // a different case from a missing file.
    fs::create_directory(dir_ + "/folder.toml");
    EXPECT_FALSE(settings().Load(dir_ + "/folder.toml"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("cannot open " + dir_ + "/folder.toml (a folder)")) << log.Lines()[0];
    EXPECT_EQ(settings().String("aws.region"), "us-east-1");
}

// `${key}` references are bounded: nine keys that each name the next twelve times would
// expand 12^8 times; every value that goes too far is refused with a line naming it.
TEST_F(SettingsTest, ReferencesThatExpandTooFarAreRefusedNamingTheKey) {
    const char* chain[] = {"ads.app_id",      "ads.banner_unit_id", "ads.rewarded_unit_id",
                           "facebook.app_id", "facebook.graph_url", "facebook.dialog_url",
                           "store.page_url",  "log.file",           "aws.identity_pool_id"};
    std::string file;
    // The loop stops one short of the end because each key refers to the next; the last key gets
    // plain text below.
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        file += std::string(chain[i]) + " = \"";
        for (int k = 0; k < 12; ++k)
            file += std::string("${") + chain[i + 1] + "}";
        file += "\"\n";
    }
    file += std::string(chain[8]) + " = \"x\"\n";
    // Guards the test itself: a chain that was not really built would make the checks below mean
    // little.
    ASSERT_GT(file.size(), 1500u);
    Log::Capture log;
    ASSERT_TRUE(LoadText(file));
    // 12^3 expansions and more are refused, 12 + 12^2 are not.
    for (size_t i = 0; i < std::size(chain); ++i) {
        SCOPED_TRACE(chain[i]);
        // Key 7 needs 12 references and key 6 needs 12 + 144 = 156, both within 256. Key 5 needs
        // 12 + 144 + 1728 = 1884, so it and every key before it are refused, which gives the six
        // lines counted below.
        const bool refused = i < 6;
        // The whole message is matched, limits included, so changing a limit or the wording means
        // changing this text too.
        EXPECT_EQ(log.Count("settings: " + path_ + ": '" + chain[i] +
                            "' expands too far (${...} references nested more than 8 deep, "
                            "more than 256 of them, or longer than 8192 bytes); keeping its "
                            "default"),
                  refused ? 1 : 0);
        const std::string value = settings().String(chain[i]);
        if (refused) {
            // std::get picks the string out of the default and would throw for a numeric setting,
            // so keys added to the chain must be strings.
            EXPECT_EQ(value, std::get<std::string>(Settings::Defaults().at(chain[i])));
        }
    }
    EXPECT_EQ(log.Lines().size(), 6u) << ::testing::PrintToString(log.Lines());
    // Twelve references to a key that itself holds twelve, each ending in one x: 12 * 12 = 144.
    EXPECT_EQ(settings().String("store.page_url"), std::string(144, 'x'));

    // Keys that name each other both go too far.
    log.Clear();
    // Neither value could ever be finished, so the limits end the expansion, and each key gets its
    // own line and goes back to its default.
    ASSERT_TRUE(LoadText("store.page_url = \"a${log.file}\"\nlog.file = \"b${store.page_url}\"\n"));
    EXPECT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("'log.file' expands too far"));
    EXPECT_TRUE(log.Contains("'store.page_url' expands too far"));
    EXPECT_EQ(settings().String("store.page_url"), "https://example.com/zorvane");

    // A value that is long enough alone but makes a default that names it too long.
    log.Clear();
    // 8180 bytes fit within the limit of 8192. The identity address adds 25 characters before the
    // region and 14 after it, which makes 8219.
    ASSERT_TRUE(LoadText("aws.region = \"" + std::string(8180, 'r') + "\"\n"));
    // The other regional addresses would pass the limit as well, but the region is refused with
    // one line, naming one of them.
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("'aws.region' makes 'aws.cognito_identity_url' expand too far"))
        << log.Lines()[0];
    // The region itself went back to its default, so addresses built from it work again.
    EXPECT_EQ(settings().String("aws.dynamodb_url"), "https://dynamodb.us-east-1.amazonaws.com");

    // Set() can still make one too long: reading it gives nothing, with a line.
    log.Clear();
    // Set accepts a loop that a file would be refused for, so the limit has to hold at reading
    // time as well. There the result is an empty string and not the default.
    ASSERT_TRUE(settings().Set("log.file", std::string("${store.page_url}${store.page_url}")));
    ASSERT_TRUE(settings().Set("store.page_url", std::string("${log.file}")));
    EXPECT_EQ(settings().String("store.page_url"), "");
    EXPECT_TRUE(log.Contains("'store.page_url' expands too far")) << log.Lines().size();
}

TEST_F(SettingsTest, ConfigPathPrefersTheCommandLineOverTheEnvironment) {
    SetEnv("ZORVANE_CONFIG", "/etc/zorvane.toml");
    // An explicit argument wins while the variable is set; an empty argument means none was given.
    EXPECT_EQ(Settings::ConfigPath("mine.toml"), "mine.toml");
    EXPECT_EQ(Settings::ConfigPath(""), "/etc/zorvane.toml");
    SetEnv("ZORVANE_CONFIG", std::nullopt);
    // With neither source the answer is empty, and no path is made up.
    EXPECT_EQ(Settings::ConfigPath(""), "");
}

// --- Paths ------------------------------------------------------------------------------------

using PathsTest = TempDirTest;

TEST_F(PathsTest, DataDirPrecedenceAndCreation) {
    struct Case {
        std::optional<std::string> dataDir, xdg;
        std::string expected;  // below the test folder
    };
    // The order is the program's own variable, then XDG_DATA_HOME with /zorvane added, then
    // .local/share/zorvane under HOME. The first two cases differ in one thing only, the empty
    // override, which lets the XDG folder through.
    const Case cases[] = {
        {"data/deep/er", "xdg", "data/deep/er"},
        {"", "xdg", "xdg/zorvane"},  // an empty override counts as unset
        {std::nullopt, "xdg/", "xdg/zorvane"},
        {std::nullopt, "relative/xdg", "home/.local/share/zorvane"},  // relative: ignored
        {std::nullopt, std::nullopt, "home/.local/share/zorvane"},
    };
    for (const Case& c : cases) {
        // Folders left by the case before would hide a failure to create them, so every case
        // starts without any.
        fs::remove_all(dir_ + "/data");
        fs::remove_all(dir_ + "/xdg");
        fs::remove_all(dir_ + "/home");
        SetEnv("HOME", dir_ + "/home");
        // Values that begin with "xdg" are placed below the test folder and become absolute.
        // "relative/xdg" is passed on unchanged, because being relative is the point of that case.
        SetEnv("XDG_DATA_HOME", c.xdg && c.xdg->starts_with("xdg") ? dir_ + "/" + *c.xdg : c.xdg);
        SetEnv("ZORVANE_DATA_DIR",
               c.dataDir && !c.dataDir->empty() ? dir_ + "/" + *c.dataDir : c.dataDir);

        std::string expected = dir_ + "/" + c.expected;
        // The exact text is compared, so the slash at the end of "xdg/" must not come out doubled.
        EXPECT_EQ(Paths::DataDir(), expected);
        struct stat st;
        ASSERT_EQ(stat(expected.c_str(), &st), 0) << expected;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask leaves only the permission bits, which must give the owner full access and
        // everyone else none.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << expected;
        EXPECT_EQ(Paths::PrefsFile(), expected + "/prefs.db");
        EXPECT_EQ(Paths::LogFile(), expected + "/zorvane.log");
    }
}

TEST_F(PathsTest, DataDirThatIsAFileIsLogged) {
    WriteFile(dir_ + "/taken", "x");
    SetEnv("ZORVANE_DATA_DIR", dir_ + "/taken");
    Log::Capture log;
    // The path is returned even though it cannot serve as a folder, so the log line is how a
    // caller's user learns of it.
    EXPECT_EQ(Paths::DataDir(), dir_ + "/taken");
    EXPECT_TRUE(log.Contains("cannot create the data folder " + dir_ + "/taken"));
}

// --- Browser ----------------------------------------------------------------------------------

class BrowserTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        out_ = dir_ + "/opened";
        std::string script = dir_ + "/browser.sh";
        // Writes its argument count and first argument, whole, then renames: never half a file.
        WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out_ + ".tmp' && mv '" +
                              out_ + ".tmp' '" + out_ + "'\n");
        // WriteFile does not make the script executable, and without that it could not be started
        // as a program.
        ASSERT_EQ(chmod(script.c_str(), 0700), 0);
        SetEnv("ZORVANE_BROWSER", script);
    }
    /// What the fake browser was given, once it has run (it runs detached from the test).
    std::string WaitForBrowser() {
        // Waits at most 1000 * 10 ms, about 10 s, and stops as soon as the file exists. If it
        // never appears, the text read below is empty and the caller's comparison fails, so the
        // test does not hang.
        for (int i = 0; i < 1000 && !fs::exists(out_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string text = ReadFile(out_);
        // Removed so that the wait for the next address cannot be satisfied by this one's file.
        fs::remove(out_);
        return text;
    }
    std::string out_;
};

TEST_F(BrowserTest, RefusesAddressesThatAreNotWebPages) {
    // Besides other schemes there are web addresses without a host, one with a line break inside
    // and one with a space in front.
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(document.cookie)",
        "",
        "https://",
        "http:///x",
        "ftp://a.test/",
        "mailto:someone@a.test",
        "https://a.test/\nrm -rf ~",
        " https://a.test/",
    };
    for (const char* url : refused) {
        Log::Capture log;
        EXPECT_FALSE(Browser::OpenUrl(url)) << url;
        EXPECT_TRUE(log.Contains("browser: refused")) << url;
        // The refusal is logged, but what follows the line break in the address must not turn up
        // in the log.
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("rm -rf"), line.npos);
    }
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(BrowserTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    // This file would appear if a shell ran any of the touch commands hidden in the addresses.
    const std::string pwned = dir_ + "/pwned";
    // The second address also has its scheme in capitals, which is accepted, and mixes spaces,
    // quotes, a pipe and a star that a shell would split or expand.
    const std::string urls[] = {
        "https://a.test/?q=$(touch " + pwned + ");x",
        "HTTP://a.test/`touch " + pwned + "` & touch " + pwned + " | 'q' \"r\" *",
    };
    for (const std::string& url : urls) {
        ASSERT_TRUE(Browser::OpenUrl(url)) << url;
        // The middle child is reaped and the browser is not ours to wait for: no zombie.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        // The script prints its argument count first, so the 1 proves the address arrived in one
        // piece despite its spaces.
        EXPECT_EQ(WaitForBrowser(), "1\n" + url + "\n");
        // Checked only after the script has reported, when a command run on its way there would
        // already have left its trace.
        EXPECT_FALSE(fs::exists(pwned));
    }
}

TEST_F(BrowserTest, ProgramThatCannotRunIsLogged) {
    // One capture serves all three attempts below; each expected line names a different program,
    // so one cannot pass for another.
    SetEnv("ZORVANE_BROWSER", dir_ + "/nothing-here");
    Log::Capture log;
    EXPECT_FALSE(Browser::OpenUrl("https://a.test/"));
    EXPECT_TRUE(log.Contains("browser: cannot start " + dir_ + "/nothing-here"));

    // There but not executable: the failed exec comes back from the child through the pipe.
    WriteFile(dir_ + "/notexec", "#!/bin/sh\n");
    SetEnv("ZORVANE_BROWSER", dir_ + "/notexec");
    EXPECT_FALSE(Browser::OpenUrl("https://a.test/"));
    EXPECT_TRUE(log.Contains("browser: cannot start " + dir_ + "/notexec: Permission denied"));

    // A name without a slash has to be looked up first, and a failed lookup has its own message,
    // "cannot find" instead of "cannot start".
    SetEnv("ZORVANE_BROWSER", "zorvane-no-such-browser");
    EXPECT_FALSE(Browser::OpenUrl("https://a.test/"));
    EXPECT_TRUE(log.Contains("browser: cannot find zorvane-no-such-browser"));
}

// --- CommandLine ------------------------------------------------------------------------------

using Mode = CommandLine::Mode;

// Comparing field by field makes a failure name the field that differs. A field added to
// CommandLine has to be added here as well, or the table of valid lines will not notice it.
void ExpectSame(const CommandLine& got, const CommandLine& want, const std::string& context) {
    SCOPED_TRACE(context);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.scene, want.scene);
    EXPECT_EQ(got.headless, want.headless);
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.frames, want.frames);
    EXPECT_EQ(got.levels, want.levels);
    EXPECT_EQ(got.json, want.json);
    EXPECT_EQ(got.replay, want.replay);
    EXPECT_EQ(got.replayDir, want.replayDir);
    EXPECT_EQ(got.check, want.check);
    EXPECT_EQ(got.difficulty, want.difficulty);
    EXPECT_EQ(got.layouts, want.layouts);
    EXPECT_EQ(got.plot, want.plot);
    EXPECT_EQ(got.config, want.config);
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

// The brackets keep the argument borders visible: an empty argument shows as [] and one with a
// space stays a single group.
std::string Join(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args)
        text += "[" + a + "]";
    return text;
}

TEST(CommandLineTest, ValidCommandLines) {
    struct Case {
        std::vector<std::string> args;
        CommandLine want;
    };
    // Fields not named in an expected value keep their defaults, so each case also checks that
    // nothing else was touched. In "--difficulty 16" the number is a level, since the option takes
    // no value. The seed 18446744073709551615 is the largest that 64 bits can hold.
    const Case cases[] = {
        {{}, {}},
        {{"--scene", "Level7"}, {.scene = "Level7"}},
        {{"--headless", "--scene=Start", "--frames", "120", "--seed", "18446744073709551615"},
         {.scene = "Start", .headless = true, .frames = 120, .seed = 18446744073709551615u}},
        {{"--seed", "0", "--size", "1080x1920", "--config", "z.toml"},
         {.config = "z.toml", .seed = 0u, .width = 1080, .height = 1920}},
        {{"screenshot", "out.png", "--scene", "Level3", "--frames", "10"},
         {.mode = Mode::Screenshot, .scene = "Level3", .file = "out.png", .frames = 10}},
        {{"--scene", "Ball", "screenshot", "shots/ball.png"},
         {.mode = Mode::Screenshot, .scene = "Ball", .file = "shots/ball.png"}},
        {{"check-levels"}, {.mode = Mode::CheckLevels}},
        {{"check-levels", "1", "17", "50", "--json"},
         {.mode = Mode::CheckLevels, .levels = {1, 17, 50}, .json = true}},
        {{"replay", "best.json", "--check"},
         {.mode = Mode::Replay, .file = "best.json", .check = true}},
        {{"replay", "r.json", "--headless"},
         {.mode = Mode::Replay, .headless = true, .file = "r.json"}},
        {{"screenshot", "at.png", "--replay", "r.json", "--frames", "90"},
         {.mode = Mode::Screenshot, .file = "at.png", .frames = 90, .replay = "r.json"}},
        {{"check-levels", "7", "--write-replays=out"},
         {.mode = Mode::CheckLevels, .levels = {7}, .replayDir = "out"}},
        {{"check-levels", "--difficulty", "16", "--layouts", "300", "--plot=out/d.png"},
         {.mode = Mode::CheckLevels,
          .levels = {16},
          .difficulty = true,
          .layouts = 300,
          .plot = "out/d.png"}},
        {{"--scene", "Start", "--help", "--bogus"}, {.mode = Mode::Help}},
        {{"check-levels", "-h"}, {.mode = Mode::Help}},
        {{"icon", "zorvane.png"},
         {.mode = Mode::Icon, .file = "zorvane.png", .width = 256, .height = 256}},
        {{"--size", "48", "icon", "i.png"},
         {.mode = Mode::Icon, .file = "i.png", .width = 48, .height = 48}},
    };
    // Order matters for --help: it ends the parsing, so the bad option after it goes unnoticed and
    // the scene before it is dropped. It does not matter for --size 48 before icon, so a single
    // number can only be judged once the command is known.
    for (const Case& c : cases)
        ExpectSame(CommandLine::Parse(c.args), c.want, Join(c.args));

    // The count of 3 includes the program's name, which must be skipped, and leaves out the
    // closing null pointer.
    const char* argv[] = {"zorvane", "--frames", "3", nullptr};
    ExpectSame(CommandLine::Parse(3, argv), {.frames = 3}, "argv");
}

TEST(CommandLineTest, BadCommandLinesComeBackAsErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // An option in the place of a value counts as a missing value, as in "--scene --headless", yet
    // "-1" after --seed is taken as the value and refused as a number. 18446744073709551616 is one
    // more than 64 bits can hold. With --bogus before --help the error wins, the reverse of the
    // valid case.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--scene"}, "--scene needs a scene NAME"},
        {{"--scene", "--headless"}, "--scene needs a scene NAME"},
        {{"--scene="}, "--scene needs a scene NAME"},
        {{"--config"}, "--config needs a FILE"},
        {{"--frames", "ten"}, "--frames needs a positive whole number, not 'ten'"},
        {{"--frames", "0"}, "--frames needs a positive whole number, not '0'"},
        {{"--frames", "99999999999"}, "--frames needs a positive whole number, not '99999999999'"},
        {{"--frames", "12abc"}, "--frames needs a positive whole number, not '12abc'"},
        {{"--seed", "-1"}, "--seed needs a non-negative whole number, not '-1'"},
        {{"--seed", "18446744073709551616"}, "--seed needs a non-negative whole number"},
        {{"--size", "540"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "0x960"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "540x960x2"}, "--size needs WIDTHxHEIGHT"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"play"}, "unknown command 'play'"},
        {{"screenshot", "--scene", "Start"}, "screenshot needs the FILE to write"},
        {{"screenshot", "out.png"}, "screenshot needs --scene NAME"},
        {{"screenshot", "a.png", "b.png", "--scene", "Start"}, "unexpected argument 'b.png'"},
        {{"check-levels", "3", "x"}, "'x' is not a level number"},
        {{"check-levels", "0"}, "'0' is not a level number"},
        {{"--json"}, "--json only applies to check-levels"},
        {{"--difficulty"}, "--difficulty only applies to check-levels"},
        {{"check-levels", "--layouts", "300"}, "only apply to check-levels --difficulty"},
        {{"check-levels", "--difficulty", "--layouts", "0"}, "--layouts needs a positive"},
        {{"check-levels", "--difficulty", "--plot"}, "--plot needs a FILE"},
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
        {{"icon"}, "icon needs the FILE to write"},
        {{"icon", "i.png", "--size", "64x64"}, "icon --size needs a size in pixels from 1 to"},
        {{"icon", "i.png", "--size", "5000"}, "icon --size needs a size in pixels from 1 to 4096"},
        {{"--size", "48"}, "--size needs WIDTHxHEIGHT"},
        {{"replay"}, "replay needs the record FILE"},
        {{"replay", "a.json", "b.json"}, "unexpected argument 'b.json'"},
        {{"--check"}, "--check only applies to replay"},
        {{"screenshot", "a.png", "--replay"}, "--replay needs a FILE"},
        {{"--replay", "r.json"}, "--replay only applies to screenshot"},
        {{"replay", "r.json", "--write-replays", "d"},
         "--write-replays only applies to check-levels"},
    };
    for (const Case& c : cases) {
        CommandLine line = CommandLine::Parse(c.args);
        EXPECT_FALSE(line.ok()) << Join(c.args);
        // Only part of the message has to match, so several cases give just its beginning or its
        // middle.
        EXPECT_NE(line.error.find(c.error), std::string::npos)
            << Join(c.args) << " gave: " << line.error;
    }
    EXPECT_NE(CommandLine::Usage().find("check-levels"), std::string::npos);
}

}  // namespace
}  // namespace zv
