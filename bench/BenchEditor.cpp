// The editor tabs of the line files with the sizes a person may give them: a million lots saved
// after an edit of the first line, and the hints worked out again for a keystroke.
#include "ui/HoldingViews.h"
#include "ui/LineFileEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The median of five runs, in seconds: a row does not depend on what ran before it.
template <typename Run>
double Median(Run run)
{
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    std::nth_element(seconds.begin(), seconds.begin() + 2, seconds.end());
    return seconds[2];
}

QByteArray Lots(int count)
{
    std::string text;
    text.reserve(static_cast<size_t>(count) * 24);
    for (int lot = 0; lot < count; ++lot)
        text += "sh6" + std::to_string(10000 + lot % 90000) + " " + std::to_string(100 + lot % 900) + " 10.52\r\n";
    return QByteArray::fromStdString(text);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString codes = QStringLiteral("sh600000\nsz000001");
    for (const int count : {100'000, 1'000'000}) {
        varnex::ui::HoldingEditor editor;
        editor.SetText(Lots(count));
        auto* edit = editor.findChild<QPlainTextEdit*>();
        QTextCursor cursor(edit->document());
        cursor.insertText(QStringLiteral("# mine\n")); // an edit of line 1
        QByteArray saved;
        const double save = Median([&] { saved = editor.Text(); });
        const double hints = Median([&] { (void)varnex::ui::HoldingHints(edit->toPlainText(), codes, 4); });
        if (saved.size() < count * 20)
            return 1;
        const double target = count >= 1'000'000 ? 1.0 : 0.3;
        std::printf("| %d lots saved from the \"持仓\" tab, line 1 edited | %.0f ms | <= %.0f ms | %s |\n", count, save * 1e3,
                    target * 1e3, save <= target ? "yes" : "NO");
        std::printf("| the hints of %d lots worked out again (a keystroke) | %.0f ms | <= %.0f ms | %s |\n", count,
                    hints * 1e3, target * 1e3, hints <= target ? "yes" : "NO");
    }
    return 0;
}
