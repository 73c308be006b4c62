#include "TempDir.h"

#include "engine/AlertRules.h"
#include "engine/DataFiles.h"
#include "engine/Holdings.h"
#include "engine/Settings.h"
#include "engine/Errors.h"
#include "base/FileDescriptor.h"
#include "base/FileSystem.h"
#include "engine/PriceHistory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace varnex::engine;
namespace fs = varnex::base::fs;
using varnex::testing::TempDir;

namespace {

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(DataFilesTest, MissingFilesGiveDefaultsAndCreateNothing)
{
    TempDir dir;
    DataFiles files(dir.Path());
    EXPECT_EQ(files.LoadCodeList().Lines(), (std::vector<std::string>{"sh000001", "sz399001"}));
    EXPECT_FALSE(files.LoadTickerSettings().has_value());
    PriceHistory history;
    history.Append("kept");
    files.LoadPriceHistory(history);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST(DataFilesTest, FilesAreReadAsByteLinesWithoutTrimming)
{
    TempDir dir;
    DataFiles files(dir.Path());
    dir.Write("code.txt", " sh600000 \r\n\r\nsz000001\n");
    dir.Write("setting.txt", "1\n30 \n80");
    dir.Write("price.txt", "10.5\r\nquote_sh600000=\"\xC6\xD6\xB7\xA2\r\n");
    EXPECT_EQ(files.LoadCodeList().Lines(), (std::vector<std::string>{" sh600000 ", "", "sz000001"}));
    EXPECT_EQ(files.LoadTickerSettings()->Lines(), (std::vector<std::string>{"1", "30 ", "80"}));
    PriceHistory history;
    files.LoadPriceHistory(history);
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.Entries()[1], "quote_sh600000=\"\xC6\xD6\xB7\xA2");
}

// Editors of other systems start a UTF-8 file with a byte-order mark: no reader takes it for the
// first code, setting, rule or lot.
TEST(DataFilesTest, AByteOrderMarkIsSkippedByEveryReader)
{
    const std::string mark = "\xEF\xBB\xBF";
    TempDir dir;
    DataFiles files(dir.Path());
    dir.Write("code.txt", mark + "sh600000\r\nsz000001\r\n");
    dir.Write("setting.txt", mark + "1\r\n8\r\n");
    dir.Write("price.txt", mark + "10.5\r\nhq_str_hk00700\r\n");
    EXPECT_EQ(files.LoadCodeList().Lines(), (std::vector<std::string>{"sh600000", "sz000001"}));
    EXPECT_EQ(files.LoadTickerSettings()->Lines(), (std::vector<std::string>{"1", "8"}));
    PriceHistory history;
    files.LoadPriceHistory(history);
    EXPECT_EQ(history.Entries()[0], "10.5");
    EXPECT_TRUE(NonMarketCodes(mark + "sh600000\r\n").empty());
    ASSERT_EQ(LotsOf(ReadHoldingLines(mark + "sh600000 100 10\r\n")).size(), 1u);
    const auto rules = ReadAlertLines(mark + "sh600000 >= 10.50\r\n");
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_TRUE(rules[0].item.has_value());
}

// A data file that is a symbolic link (into a dotfiles folder) is saved through it: the target
// is replaced atomically in its own folder and the link stays a link.
TEST(DataFilesTest, SavesWriteThroughALinkToItsTarget)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("dotfiles"));
    dir.Write("dotfiles/code.txt", "sh600000");
    std::filesystem::create_symlink("dotfiles/code.txt", dir.File("code.txt"));
    std::filesystem::create_symlink(dir.File("dotfiles/alert.txt"), dir.File("alert.txt")); // dangling, absolute
    DataFiles files(dir.Path());
    files.SaveCodeText("sz000001");
    files.SaveLineFile(AlertFileName, "sz000001 >= 10\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("code.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("alert.txt")));
    EXPECT_EQ(dir.Read("dotfiles/code.txt"), "sz000001");
    EXPECT_EQ(dir.Read("dotfiles/alert.txt"), "sz000001 >= 10\r\n");
    EXPECT_EQ(dir.EntryCount(), 3u); // no temporary left in either folder
}

// A link to a link: the save writes the final target, and both links stay links.
TEST(DataFilesTest, ASaveThroughALinkToALinkWritesTheFinalTarget)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("dotfiles"));
    dir.Write("dotfiles/holding.txt", "sh600000 100 10\r\n");
    std::filesystem::create_symlink("dotfiles/holding.txt", dir.File("middle.txt"));
    std::filesystem::create_symlink("middle.txt", dir.File("holding.txt"));
    DataFiles(dir.Path()).SaveLineFile(HoldingFileName, "sz000001 200 11\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("holding.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("middle.txt")));
    EXPECT_EQ(dir.Read("dotfiles/holding.txt"), "sz000001 200 11\r\n");
    EXPECT_EQ(dir.EntryCount(), 3u); // no temporary left beside the links
}

// Only a regular file is ever replaced: a link to a device, a pipe or a folder gets an error
// naming the path, and its target stays what it was.
TEST(DataFilesTest, ASaveNeverReplacesWhatIsNotAFile)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder"));
    DataFiles files(dir.Path());
    for (const char* target : {"pipe", "folder"}) {
        std::filesystem::remove(dir.File("price.txt"));
        std::filesystem::create_symlink(target, dir.File("price.txt"));
        try {
            files.SavePriceHistory(PriceHistory());
            ADD_FAILURE() << target << " was replaced";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(dir.File("price.txt")), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("price.txt")));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    EXPECT_EQ(dir.EntryCount(), 3u); // no temporary left
}

TEST(DataFilesTest, SavesWriteExactBytes)
{
    TempDir dir;
    DataFiles files(dir.Path());
    files.SaveCodeText("sh000001\r\nsz399001");
    files.SaveTickerSettings(WriteSettingLines({true, RefreshChoice::Every8s, SizeChoice::Large}));
    PriceHistory history;
    files.SavePriceHistory(history);
    EXPECT_EQ(dir.Read("code.txt"), "sh000001\r\nsz399001");
    EXPECT_EQ(dir.Read("setting.txt"), "1\r\n8\r\n80\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    EXPECT_TRUE(dir.Exists("price.txt"));
    EXPECT_EQ(dir.Read("price.txt"), "");
    history.Append("3.1");
    history.Append("k");
    files.SavePriceHistory(history);
    EXPECT_EQ(dir.Read("price.txt"), "3.1\r\nk\r\n");
    EXPECT_EQ(dir.EntryCount(), 3u);  // no temporaries left behind
}

TEST(DataFilesTest, ErrorsCarryTheFullPathAndSystemText)
{
    TempDir dir;
    EXPECT_EQ(MessageOf([&] { fs::ReadWholeFile(dir.File("none.txt")); }),
              "Cannot open file \"" + dir.File("none.txt") + "\". No such file or directory");
    ::mkdir(dir.File("price.txt").c_str(), 0755);  // exists, but cannot be read as a file
    EXPECT_EQ(MessageOf([&] { fs::ReadWholeFile(dir.File("price.txt")); }),
              "Cannot open file \"" + dir.File("price.txt") + "\". Is a directory");

    DataFiles missingDir(dir.File("gone"));
    EXPECT_EQ(MessageOf([&] { missingDir.SaveCodeText("x"); }),
              "Cannot create file \"" + dir.File("gone/code.txt") + "\". No such file or directory");
}

TEST(DataFilesTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    TempDir dir;
    DataFiles files(dir.Path());
    const std::string old = "1.0\r\nkey\r\n";
    dir.Write("price.txt", old);
    PriceHistory history;
    for (int i = 0; i < 1000; ++i)
        history.Append("1234.567");

    // A disk that fills up half-way through: writes past 64 bytes fail.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string message = MessageOf([&] { files.SavePriceHistory(history); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Cannot create file \"" + dir.File("price.txt") + "\". File too large");
    EXPECT_EQ(dir.Read("price.txt"), old);
    EXPECT_EQ(dir.EntryCount(), 1u);

    // Renaming over something that is not a file fails the same way.
    ::mkdir(dir.File("code.txt").c_str(), 0755);
    ::mkdir(dir.File("code.txt/inner").c_str(), 0755);
    EXPECT_EQ(MessageOf([&] { files.SaveCodeText("sh000001"); }).rfind("Cannot create file \"" + dir.File("code.txt") + "\". ", 0), 0u);
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(DataFilesTest, KeepsThePermissionsOfTheReplacedFile)
{
    TempDir dir;
    dir.Write("setting.txt", "0\r\n");
    ::chmod(dir.File("setting.txt").c_str(), 0640);
    DataFiles(dir.Path()).SaveTickerSettings(WriteSettingLines({false, RefreshChoice::Every30s, SizeChoice::Normal}));
    struct stat info {};
    ::stat(dir.File("setting.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Read("setting.txt"), "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(DataFilesTest, DefaultDirectoryIsTheExecutables)
{
    const std::string dir = DataFiles().Directory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::FileExists(dir + "test_data_files"));
}

} // namespace

namespace {

struct StrayCase
{
    const char* name;
    bool removed;
    friend void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }
};

class SaveTemporaryTest : public testing::TestWithParam<StrayCase>
{
};

// What a killed save leaves goes; every other file stays, however alike its name.
TEST_P(SaveTemporaryTest, OnlyTheSavesOwnTemporariesAreRemoved)
{
    TempDir dir;
    dir.Write(GetParam().name, "x");
    dir.Write("price.txt", "1\r\n");
    EXPECT_EQ(DataFiles(dir.Path()).RemoveSaveTemporaries(), GetParam().removed ? 1 : 0);
    EXPECT_EQ(dir.Exists(GetParam().name), !GetParam().removed);
    EXPECT_EQ(dir.Read("price.txt"), "1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveTemporaryTest,
    testing::Values(StrayCase{".price.txt.saving-AbC123", true}, StrayCase{".code.txt.saving-zz9900", true},
                    StrayCase{".setting.txt.saving-QWERTY", true}, StrayCase{"price.txt.backup", false},
                    StrayCase{"price.txt.AbC123", false}, StrayCase{".price.txt.saving-AbC12", false},
                    StrayCase{".price.txt.saving-AbC1234", false}, StrayCase{".price.txt.saving-AbC_23", false},
                    StrayCase{".notes.txt.saving-AbC123", false}, StrayCase{"price.journal", false},
                    StrayCase{".price.txt.saving-", false}));

TEST(SaveTemporaryTest, LinksAndFoldersOfThatNameStay)
{
    TempDir dir;
    dir.Write("target", "keep");
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File(".price.txt.saving-Lnk123").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File(".code.txt.saving-Dir123").c_str(), 0700), 0);
    EXPECT_EQ(DataFiles(dir.Path()).RemoveSaveTemporaries(), 0);
    EXPECT_TRUE(dir.Exists(".code.txt.saving-Dir123"));
    EXPECT_EQ(dir.Read("target"), "keep");
}

// A save killed before its rename leaves a file of the pattern, which the next start recognises.
TEST(SaveTemporaryTest, SavesWriteTheirTemporariesUnderThePattern)
{
    TempDir dir;
    std::string seen;
    fs::WriteWholeFile(dir.File("price.txt"), [&](const fs::ByteSink& sink) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            seen = entry.path().filename().string();
        sink("1\r\n");
    });
    EXPECT_TRUE(fs::IsSaveTemporaryName(seen)) << seen;
    EXPECT_EQ(seen.rfind(".price.txt.saving-", 0), 0u) << seen;
    EXPECT_EQ(dir.EntryCount(), size_t(1));
}

} // namespace

namespace {

struct DirectoryCase
{
    const char* name;
    std::string executableDirectory;
    bool writable;
    std::string xdgDataHome;
    std::string expected;
    friend void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }
};

class DataDirectoryTest : public testing::TestWithParam<DirectoryCase>
{
};

TEST_P(DataDirectoryTest, BesideTheProgramOrPerUser)
{
    const DirectoryCase& c = GetParam();
    EXPECT_EQ(DataDirectoryFor(c.executableDirectory, c.writable, c.xdgDataHome, "/home/li"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DataDirectoryTest,
    testing::Values(
        DirectoryCase{"WritableBuildTree", "/home/li/lumeo/build/app/", true, "", "/home/li/lumeo/build/app/"},
        DirectoryCase{"WritableEvenWithXdgSet", "/opt/portable/", true, "/data", "/opt/portable/"},
        DirectoryCase{"ReadOnlyXdgUnset", "/opt/lumeo/bin/", false, "", "/home/li/.local/share/varnex-lumeo/"},
        DirectoryCase{"ReadOnlyXdgSet", "/opt/lumeo/bin/", false, "/srv/li-data/", "/srv/li-data/varnex-lumeo/"},
        DirectoryCase{"RelativeXdgIsIgnored", "/opt/lumeo/bin/", false, "data", "/home/li/.local/share/varnex-lumeo/"},
        // Installed: a system folder even where this user may write it (root).
        DirectoryCase{"InstalledUnderUsr", "/usr/bin/", true, "", "/home/li/.local/share/varnex-lumeo/"},
        DirectoryCase{"InstalledUnderUsrLocal", "/usr/local/bin", true, "/x", "/x/varnex-lumeo/"},
        DirectoryCase{"BuildTreeUnderUsrSrc", "/usr/src/lumeo/build/app/", true, "", "/usr/src/lumeo/build/app/"}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

TEST(DataDirectoryTest, APerUserFolderIsMadePrivate)
{
    TempDir dir;
    const std::string folder = dir.File("share/deep/varnex-lumeo/");
    fs::MakePrivateDirectories(folder);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0750); // existing folders are left as they are
    fs::MakePrivateDirectories(folder);
    ::stat(folder.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
}

} // namespace

namespace {

TEST(NonMarketCodesTest, FlagsWhatNoMarketKnows)
{
    const std::string text = "sh600000\r\n SZ000001 \r\n\r\nsh60000\r\nsh6000001\r\nhk0070\r\nSh60000a\r\n  \r\nsz399001";
    EXPECT_EQ(NonMarketCodes(text), (std::vector<NonMarketCode>{{4, "sh60000"}, {5, "sh6000001"}, {6, "hk0070"}, {7, "Sh60000a"}}));
    // Every market's codes, and what is near them.
    const std::string markets = "bj920118\nhk00700\nrt_hk00700\nhkHSI\ngb_aapl\ngb_brk.b\ngb_$dji\n"
                                "bj92011\nhk007000\nhkhsi\ngb_\ngb_AAPL\ngb_abcdefgh\nus_aapl\n";
    // A US symbol in any case is one (the service's own form is saved); a Hong Kong index name is
    // capitals only.
    EXPECT_EQ(NonMarketCodes(markets), (std::vector<NonMarketCode>{{8, "bj92011"}, {9, "hk007000"}, {10, "hkhsi"}, {11, "gb_"},
                                                                   {13, "gb_abcdefgh"}, {14, "us_aapl"}}));
    EXPECT_EQ(CodeTextForSaving(" gb_AAPL\r\nSH600000 \r\n\r\nGB_Brk.B\r\nhkHSI "), "gb_aapl\r\nSH600000 \r\n\r\ngb_brk.b\r\nhkHSI");
    EXPECT_TRUE(NonMarketCodes("").empty());
    // Full-width forms, as a Chinese input method types them, are the codes they stand for.
    EXPECT_EQ(CodeTextForSaving("\xEF\xBD\x93\xEF\xBD\x88\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x93\xEF\xBC\x91\xEF\xBC\x98\r\n\xE3\x80\x80\xEF\xBD\x87\xEF\xBD\x82\xEF\xBC\xBF\xEF\xBC\xA1\xEF\xBC\xA1\xEF\xBC\xB0\xEF\xBC\xAC"), "sh601318\r\n gb_aapl");
    EXPECT_TRUE(NonMarketCodes("\xEF\xBD\x93\xEF\xBD\x88\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x93\xEF\xBC\x91\xEF\xBC\x98\xE3\x80\x80").empty());
    EXPECT_TRUE(NonMarketCodes("sh000001\nsz399001\n").empty());
}

} // namespace

namespace {
bool IsOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}
} // namespace

// A descriptor has one owner: moved, it is closed once, by the last owner, and a reset closes the
// one held before.
TEST(FileDescriptor, ClosesOnceByItsLastOwner)
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        varnex::base::FileDescriptor first(fd);
        varnex::base::FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.IsOpen());
        varnex::base::FileDescriptor third;
        third = std::move(second);
        EXPECT_TRUE(IsOpenDescriptor(fd));
        EXPECT_EQ(third.Get(), fd);
    }
    EXPECT_FALSE(IsOpenDescriptor(fd));

    const int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    varnex::base::FileDescriptor owner(a);
    const int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    owner.Reset(b);
    EXPECT_FALSE(IsOpenDescriptor(a));
    EXPECT_EQ(owner.Close(), 0);
    EXPECT_FALSE(IsOpenDescriptor(b));
    EXPECT_EQ(owner.Close(), 0); // nothing left to close
}
