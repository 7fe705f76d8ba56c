#pragma once

#include <QWidget>

// A rectangle outline drawn around a tile: pen width 4 and a clear brush, so only the outline
// shows. The pen colour is an integer in the windows' colour notation (0 black, 255 red); the
// tile protocol reads it back as the selection mark. The shape lies under the window controls
// of its parent and lets every click through to them.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    int PenColor() const { return m_penColor; }
    void setPenColor(int color);
    int PenWidth() const { return m_penWidth; }
    void setPenWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_penColor = 0;
    int m_penWidth = 4;
};
