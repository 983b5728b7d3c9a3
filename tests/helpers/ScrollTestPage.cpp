// Another program's long page for the scrolling capture's tests: a window with a sticky header (or,
// sideways, a fixed column at the left) over a page of numbered text lines that scrolls with the
// mouse wheel like any other application's.
//
//   ScrollTestPage vertical|horizontal <expected.png>
//
// Once the window is on screen it writes the page's full rendering, header included, to the file
// and prints "region x y width height": the part of the screen (global points) that a scrolling
// capture has to take, the header and the scrolling view without its scroll bar.
#include <QApplication>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

constexpr int lineHeight = 24;

// Numbered lines of text (numbered columns when sideways) with a coloured tag on each, so that no
// two parts of the page look alike.
class PageContent : public QWidget {
public:
    PageContent(QSize size, bool sideways)
        : sideways(sideways)
    {
        setFixedSize(size);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.setPen(QColor(20, 20, 40));
        if (sideways) {
            for (int x = 0, n = 1; x < width(); x += 90, ++n) {
                painter.fillRect(QRect(x + 4, 6, 10, 10), QColor::fromHsv((n * 37) % 360, 200, 220));
                for (int y = 24, row = 0; y + lineHeight < height(); y += lineHeight, ++row)
                    painter.drawText(QPoint(x + 4, y + 16),
                        QStringLiteral("C%1.%2").arg(n, 3, 10, QLatin1Char('0')).arg(row));
            }
            return;
        }
        for (int y = 0, n = 1; y < height(); y += lineHeight, ++n) {
            painter.fillRect(QRect(8, y + 7, 10, 10), QColor::fromHsv((n * 37) % 360, 200, 220));
            painter.drawText(QPoint(26, y + 17),
                QStringLiteral("Line %1 — the quick brown fox %2 jumps over %3 lazy dogs")
                    .arg(n, 4, 10, QLatin1Char('0'))
                    .arg(n * 7 % 100)
                    .arg(n * 13 % 1000));
        }
    }

private:
    bool sideways;
};

// The part that stays: a dark bar with its own text.
class StickyPart : public QWidget {
public:
    explicit StickyPart(QSize size)
    {
        setFixedSize(size);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(30, 60, 110));
        painter.setPen(Qt::white);
        painter.drawText(QPoint(10, 20), QStringLiteral("Sticky"));
        painter.fillRect(QRect(10, 30, 12, 8), QColor(240, 180, 40));
    }
};

QImage rendering(QWidget* widget, const QRect& part)
{
    return widget->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "vertical") != 0 && std::strcmp(argv[1], "horizontal") != 0)) {
        std::fprintf(stderr, "usage: ScrollTestPage vertical|horizontal <expected.png>\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ScrollTestPage"));
    const bool sideways = std::strcmp(argv[1], "horizontal") == 0;
    const QString expectedPath = QString::fromLocal8Bit(argv[2]);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Scroll test page"));
    auto* layout = sideways ? static_cast<QBoxLayout*>(new QHBoxLayout(&window))
                            : static_cast<QBoxLayout*>(new QVBoxLayout(&window));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* sticky = new StickyPart(sideways ? QSize(64, 320) : QSize(520, 48));
    auto* content = new PageContent(sideways ? QSize(2200, 300) : QSize(500, 2000), sideways);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    area->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // The view shows exactly the page's other dimension, so that only one direction scrolls.
    if (sideways)
        area->setFixedSize(500, 300 + area->horizontalScrollBar()->sizeHint().height());
    else
        area->setFixedSize(500 + area->verticalScrollBar()->sizeHint().width(), 400);
    layout->addWidget(sticky, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(area, 0, Qt::AlignTop | Qt::AlignLeft);
    window.move(120, 140);
    window.show();

    // Once the window is on screen and painted: the page's rendering and where to capture it.
    QTimer::singleShot(600, [&] {
        QWidget* viewport = area->viewport();
        const QPoint origin = sticky->mapToGlobal(QPoint(0, 0));
        const QPoint viewportEnd = viewport->mapToGlobal(QPoint(viewport->width(), viewport->height()));
        QImage expected;
        if (sideways) {
            const QImage column = rendering(sticky, QRect(0, 0, sticky->width(), viewport->height()));
            const QImage page = rendering(content, content->rect());
            expected = QImage(column.width() + page.width(), viewport->height(), QImage::Format_RGB32);
            QPainter painter(&expected);
            painter.drawImage(0, 0, column);
            painter.drawImage(column.width(), 0, page);
        } else {
            const QImage header = rendering(sticky, QRect(0, 0, viewport->width(), sticky->height()));
            const QImage page = rendering(content, content->rect());
            expected = QImage(viewport->width(), header.height() + page.height(), QImage::Format_RGB32);
            QPainter painter(&expected);
            painter.drawImage(0, 0, header);
            painter.drawImage(0, header.height(), page);
        }
        if (!expected.save(expectedPath, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            QApplication::exit(3);
            return;
        }
        std::printf("region %d %d %d %d\n", origin.x(), origin.y(), viewportEnd.x() - origin.x(),
            viewportEnd.y() - origin.y());
        std::fflush(stdout);
    });
    return app.exec();
}
