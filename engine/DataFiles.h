#pragma once

#include "engine/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

class PriceHistory;

inline constexpr std::string_view CodeFileName = "code.txt";
inline constexpr std::string_view SettingFileName = "setting.txt";
inline constexpr std::string_view PriceFileName = "price.txt";
// The price alerts' rules, one a line; no file: no alerts.
inline constexpr std::string_view AlertFileName = "alert.txt";
// Beside "alert.txt": the rules that fired and are not armed again, one a line as the rules file
// writes them, so that a restart on the same quotes does not notify again.
inline constexpr std::string_view AlertStateFileName = "alert-fired.txt";
// The holdings, one lot a line; no file: nothing held.
inline constexpr std::string_view HoldingFileName = "holding.txt";
// Where the ticker was put, when that is remembered: x, y (its top-left corner in desktop
// coordinates) and the name of its screen, a line each.
inline constexpr std::string_view PlaceFileName = "place.txt";
// Beside "price.txt" while the program runs: the refreshes it does not hold yet.
inline constexpr std::string_view JournalFileName = "price.journal";

// Where the data files live: beside the executable when its folder can be written and is not one
// of the system's program folders (/usr/bin, /usr/local/bin, ...: a build tree, an unpacked copy
// are not), else in the user's own folder for this program,
// $XDG_DATA_HOME/varnex-lumeo ($HOME/.local/share/varnex-lumeo when that is unset or not absolute).
// Returns the folder with its final '/'.
std::string DataDirectoryFor(const std::string& executableDirectory, bool executableDirectoryWritable,
                             std::string_view xdgDataHome, std::string_view home);

// The two codes used when "code.txt" is absent.
LineList DefaultCodeList();

struct WindowPlace
{
    int x = 0;
    int y = 0;
    std::string screen;
    bool operator==(const WindowPlace&) const = default;
};

// The data files beside the program. Tests give a directory of their own.
class DataFiles
{
public:
    // The executable's directory, worked out at each use.
    DataFiles() = default;
    // The folder DataDirectoryFor picks for this program and user.
    static std::string DirectoryForThisUser();
    // The files in that folder; a per-user one is made (0700) when it is missing.
    static DataFiles ForThisUser();
    // A fixed directory (tests).
    explicit DataFiles(std::string directory);

    std::string Directory() const;
    std::string PathOf(std::string_view fileName) const;

    // The file's lines, or the two default codes when there is no file.
    LineList LoadCodeList() const;
    // The file's lines, or nothing when there is no file.
    std::optional<LineList> LoadTickerSettings() const;
    // Loads "price.txt" into the history when the file exists; leaves it as it is otherwise.
    void LoadPriceHistory(PriceHistory& history) const;

    // The place as written, or nothing when there is no file or it does not read.
    std::optional<WindowPlace> LoadWindowPlace() const;
    void SaveWindowPlace(const WindowPlace& place) const;
    // A file of one item a line ("alert.txt", "alert-fired.txt", "holding.txt"): its bytes, or
    // nothing when there is no file; written atomically, byte for byte.
    std::string LoadLineFile(std::string_view fileName) const;
    void SaveLineFile(std::string_view fileName, std::string_view text) const;
    void SaveCodeText(std::string_view text) const;
    void SaveTickerSettings(const LineList& lines) const;
    void SavePriceHistory(const PriceHistory& history) const;

    // Removes what saves killed halfway left behind: their temporaries, and nothing else.
    int RemoveSaveTemporaries() const;

private:
    std::optional<std::string> m_directory;
};

// A code of one of the markets (MarketOfCode).
bool IsMarketCode(std::string_view code);

// A line of a code list that no market knows, once trimmed. Empty lines are not flagged: the
// refresh skips them.
struct NonMarketCode
{
    int line; // 1-based
    std::string text;
    bool operator==(const NonMarketCode&) const = default;
};
std::vector<NonMarketCode> NonMarketCodes(std::string_view codeText);

// What the settings dialog saves as "code.txt" for its edited text: the text trimmed at both ends,
// or, when nothing is left, the two default codes each followed by CR LF.
std::string CodeTextForSaving(std::string_view editedText);

} // namespace varnex::engine
