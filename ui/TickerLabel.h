#pragma once

#include "ui/TickerRows.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QImage;
class QPainter;

namespace varnex::ui {

// The ticker's rows: drawn from the top-left, one under another, clipped at the edges. Their
// pixels (and those of their outline) are all the window shows.
class TickerLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TickerLabel(QWidget* parent = nullptr);

    // The names stand in a column as wide as the widest and a blank, so that the digits stay
    // aligned; no name: no column. Returns whether anything changed.
    bool SetRows(std::vector<TickerRow> rows);
    // An outline of this colour one pixel around every glyph; an invalid colour: none.
    void SetOutline(const QColor& color);

    // Soft, antialiased edges (where a compositor can show them) or exact pixels.
    void SetSmooth(bool smooth);
    bool IsSmooth() const { return m_smooth; }

    // The text as drawn at a display scale, on a transparent ground (none without rows).
    QImage Ink(qreal ratio) const;
    // The width the caption needs, its outline included.
    int TextWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int DrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextShowMnemonic;
    void Draw(QPainter& painter) const;
    // The width of the names' column, a gap included; 0 without names.
    int NameColumnWidth(const QFontMetrics& metrics) const;
    // How far each row's digits move right so that its percent ends where the widest one does.
    std::vector<int> PercentShifts(const QFontMetrics& metrics) const;

    std::vector<TickerRow> m_rows;
    QColor m_outline;
    bool m_smooth = false;
};

} // namespace varnex::ui
