#pragma once

#include "ui/TickerRows.h"

#include <QColor>
#include <QRegion>
#include <QSet>
#include <QStringList>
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
    const std::vector<TickerRow>& Rows() const { return m_rows; }
    // The rows' names, when a row has one; none otherwise.
    QStringList Names() const;
    // The rows' texts, each ended by CR LF.
    QString Caption() const;
    // The colour a row is drawn in; black past the last.
    QColor LineColor(int line) const;
    QSet<int> MarkedLines() const;
    // An outline of this colour one pixel around every glyph; an invalid colour: none.
    void SetOutline(const QColor& color);

    // Soft, antialiased edges (where a compositor can show them) or exact pixels.
    void SetSmooth(bool smooth);
    bool IsSmooth() const { return m_smooth; }

    // The pixels the text and its outline touch, in the label's coordinates; with a ratio, in the
    // device pixels of a display of that scale, as the text is drawn there.
    QRegion TextRegion(qreal ratio = 1) const;
    // Those pixels and every pixel at most `reach` device pixels from one of them, across or
    // along (so it may reach past the label's edges): where the text takes the pointer.
    QRegion ReachRegion(qreal ratio, int reach) const;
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
