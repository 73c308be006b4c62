#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

namespace varnex::ui {

// The ticker's text: drawn from the top-left in one go, tabs expanded, a new line at every break,
// no wrap, clipped at the edges. Its pixels are all the window shows.
class TickerLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TickerLabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetColor(const QColor& color);

    // The pixels the text covers, in the label's coordinates.
    QRegion TextRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int DrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextShowMnemonic;
    QString m_caption;
    QString m_drawn;
    QColor m_color = Qt::black;
};

} // namespace varnex::ui
