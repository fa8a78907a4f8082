#pragma once

#include <QImage>
#include <QWidget>

namespace mirevo {

// A figure of a question: the stored image, scaled down to fit the control (never up), keeping its
// proportions, at the top left like the texts around it.
class FigureView : public QWidget
{
    Q_OBJECT

public:
    explicit FigureView(QWidget *parent = nullptr);

    // Decodes stored image bytes; empty or unreadable bytes show nothing.
    void setImageData(const QByteArray &bytes);
    void clear();
    bool hasImage() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace mirevo
