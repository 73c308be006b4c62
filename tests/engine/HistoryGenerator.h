#pragma once
// Random price histories and quote replies of realistic shape, with garbage mixed in,
// for comparing the compact history with the plain list.

#include <random>
#include <string>
#include <vector>

namespace varnex::testing {

class HistoryGenerator
{
public:
    explicit HistoryGenerator(uint32_t seed)
        : m_random(seed)
    {
    }

    // A "price.txt" text: groups of prices closed by keys, with odd shapes now and then.
    std::string HistoryText()
    {
        std::string text;
        const int groups = Pick(0, 6);
        for (int g = 0; g < groups; ++g) {
            const int prices = Pick(0, 9);
            for (int p = 0; p < prices; ++p)
                text += PriceToken() + Break();
            text += (Chance(10) ? Oddity() : Key()) + Break();
        }
        if (Chance(10))
            text += PriceToken(); // no final break
        if (Chance(5))
            text.insert(Pick(0, static_cast<int>(text.size())), 1, '\0');
        return text;
    }

    // A reply body: quote lines for a small pool of codes, with garbage now and then.
    std::string Reply()
    {
        std::string body;
        const int lines = Pick(0, 5);
        for (int l = 0; l < lines; ++l) {
            switch (Pick(0, 19)) {
            case 0:
                body += "var quote_" + Code() + "=\"\";";
                break;
            case 1:
                body += Oddity();
                break;
            case 2:
                body += "var " + PriceToken() + " " + PriceToken() + " " + PriceToken() + " " + PriceToken();
                break;
            case 3:
                body += "  ";
                break;
            case 4:
                // Hong Kong: the close at 3 and the price at 6 inside the quotes; a blank in the name.
                body += "var quote_" + OtherCode() + "=\"TENCENT HOLDINGS," + CloseToken() + "," + PriceToken() + ","
                    + CloseToken() + ",1,1," + PriceToken() + (Chance(20) ? "" : ",0,0,0,0,0,0,0,0,0,0,2026/12/16,16:08")
                    + "\";";
                break;
            case 5: {
                // The US: the price at 1 and the close at 26; now and then too short.
                std::string fields = "A B," + PriceToken() + ",0,2026-12-16 22:30:00";
                for (int f = 4; f < (Chance(20) ? 20 : 26); ++f)
                    fields += ",1";
                body += "var quote_gb_" + std::string(Chance(50) ? "aapl" : "brk.b") + "=\"" + fields + "," + CloseToken() + ",0\";";
                break;
            }
            default:
                body += "var " + Key() + "," + PriceToken() + "," + CloseToken() + "," + PriceToken() + ",1,2,3\";";
            }
            body += Break();
        }
        return body;
    }

    char Separator() { return Chance(10) ? ',' : '.'; }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    std::string Break()
    {
        const int k = Pick(0, 19);
        return k == 0 ? "\n" : k == 1 ? "\r" : "\r\n";
    }

    std::string Code()
    {
        static const char* codes[] = {"sh000001", "sz399001", "sh600000", "SH600000", "sz002315"};
        return codes[Pick(0, 4)];
    }

    std::string OtherCode()
    {
        static const char* codes[] = {"hk00700", "HK00700", "rt_hk00700", "hkHSI"};
        return codes[Pick(0, 3)];
    }

    std::string Key()
    {
        // GBK names; two of them differ only in a trail byte that is an ASCII letter.
        static const char* names[] = {"\xC9\xCF\xD6\xA4", "\x81\x61", "\x81\x41", "A B", "name"};
        return "quote_" + Code() + "=\"" + names[Pick(0, 4)];
    }

    std::string PriceToken()
    {
        switch (Pick(0, 24)) {
        case 0:
            return "-1";
        case 1:
            return "";
        case 2:
            return "n/a";
        case 3:
            return "1e3";
        case 4:
            return "3,5";
        case 5:
            return Key(); // a price token that a later line uses as its key
        default:
            return std::to_string(Pick(0, 4000)) + "." + std::to_string(Pick(100, 999));
        }
    }

    std::string CloseToken()
    {
        switch (Pick(0, 19)) {
        case 0:
            return "0";
        case 1:
            return "x";
        default:
            return std::to_string(Pick(1, 4000)) + ".5";
        }
    }

    // Entries a hand-edited file or a broken service may hold: keys that look like numbers, prices
    // that look like keys, quotes, empty lines.
    std::string Oddity()
    {
        static const char* odd[] = {"600000", "3.5", "", "N/A", "quote_x=\"\"", "\"q,1\"", "e", "1 2", "-1"};
        return odd[Pick(0, 8)];
    }

    std::mt19937 m_random;
};

} // namespace varnex::testing
