#pragma once

#include <QColor>
#include <QList>
#include <QRegion>
#include <QSet>
#include <QWidget>

class QPainter;

namespace varnex::ui {

// The ticker's text: drawn from the top-left, line by line, tabs expanded, no wrap, clipped at
// the edges. Its pixels (and those of its outline) are all the window shows.
class TickerLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TickerLabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    // A name before each line, in a column as wide as the widest name and a blank, so that the
    // digits stay aligned; none: no column.
    void SetNames(const QStringList& names);
    const QStringList& Names() const { return m_names; }
    QString Caption() const { return m_caption; }
    // One colour per line; lines beyond the list take the last one (or black).
    void SetLineColors(const QList<QColor>& colors);
    // The colour a line is drawn in.
    QColor LineColor(int line) const;
    // An outline of this colour one pixel around every glyph; an invalid colour: none.
    void SetOutline(const QColor& color);
    // Lines drawn inverted, their colour as a solid block behind the glyphs in the contrasting one.
    void SetMarkedLines(const QSet<int>& lines);
    const QSet<int>& MarkedLines() const { return m_marked; }

    // Soft, antialiased edges (where a compositor can show them) or exact pixels.
    void SetSmooth(bool smooth);
    bool IsSmooth() const { return m_smooth; }

    // The pixels the text and its outline touch, in the label's coordinates; with a ratio, in the
    // device pixels of a display of that scale, as the text is drawn there.
    QRegion TextRegion(qreal ratio = 1) const;
    // The width the caption needs, its outline included.
    int TextWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int DrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextShowMnemonic;
    void Draw(QPainter& painter) const;
    // The width of the names' column, a gap included; 0 without names.
    int NameColumnWidth(const QFontMetrics& metrics) const;

    QString m_caption;
    QStringList m_lines;
    QStringList m_names;
    QList<QColor> m_colors;
    QColor m_outline;
    QSet<int> m_marked;
    bool m_smooth = false;
};

} // namespace varnex::ui
