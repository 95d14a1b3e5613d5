#include "ui/dictionary_load.h"

#include "ui/accessibility.h"
#include "ui/load_texts.h"
#include "ui/window_texts.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace {

// What the reading thread and the window share; it lives until both are done with it.
struct SharedRead
{
    std::atomic<bool> cancelled{false};
    std::atomic<double> fraction{0};
    DictionaryFile result; // written by the thread before it ends
};

// Drops every click, key and wheel turn except those given to `allowed` (the progress
// dialog, once it shows). The window system hands input to a top-level QWindow first and only
// then to the widget under it, so both are traced to the widget they belong to. Closing
// `window` is not dropped: it stops the load, and the window closes.
class InputDropper final : public QObject
{
public:
    InputDropper(QWidget *window, std::function<void()> onWindowClose)
        : m_window(window),
          m_onWindowClose(std::move(onWindowClose))
    {
        qApp->installEventFilter(this);
    }
    ~InputDropper() override { qApp->removeEventFilter(this); }
    void Allow(QWidget *widget) { m_allowed = widget; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            if (m_window && WidgetOf(watched) == m_window)
                m_onWindowClose();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        const QWidget *widget = WidgetOf(watched);
        const bool allowed = m_allowed && widget && (widget == m_allowed || m_allowed->isAncestorOf(widget));
        return !allowed;
    }

private:
    // The widget an event's receiver belongs to: itself, the widget of a top-level QWindow, or
    // for anything else (a QShortcut) its nearest widget parent.
    static const QWidget *WidgetOf(QObject *receiver)
    {
        if (auto *window = qobject_cast<QWindow *>(receiver)) {
            const QWidgetList topLevels = QApplication::topLevelWidgets();
            for (const QWidget *topLevel : topLevels) {
                if (topLevel->windowHandle() == window)
                    return topLevel;
            }
            return nullptr;
        }
        while (receiver && !receiver->isWidgetType())
            receiver = receiver->parent();
        return static_cast<const QWidget *>(receiver);
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_onWindowClose;
    QPointer<QWidget> m_allowed;
};

} // namespace

DictionaryLoad::DictionaryLoad(QWidget *window)
    : QObject(window),
      m_window(window),
      m_reader([](const QString &path, const ReadProgress &progress, TextFormat format) {
          return ReadDictionaryFile(path, progress, format);
      })
{ }

DictionaryLoad::~DictionaryLoad()
{
    for (const QPointer<QThread> &read : m_reads) {
        if (read)
            read->wait();
    }
}

DictionaryFile DictionaryLoad::Run(const QString &path, TextFormat format)
{
    auto shared = std::make_shared<SharedRead>();
    QThread *thread = QThread::create([shared, path, format, reader = m_reader] {
        const auto progress = [&shared = *shared](double fraction) {
            shared.fraction = fraction;
            return !shared.cancelled;
        };
        // Nothing may leave the thread: the reader says what failed, and running out of memory
        // is all that could throw past it.
        try {
            shared->result = reader(path, progress, format);
        } catch (...) {
            shared->result.problem = FileProblem::OutOfMemory;
            shared->result.path = path;
        }
    });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    std::erase_if(m_reads, [](const QPointer<QThread> &read) { return read.isNull(); });
    m_reads.emplace_back(thread);

    const auto cancel = [&] {
        shared->cancelled = true;
        loop.quit();
    };
    InputDropper dropper(m_window, cancel);
    QProgressDialog progress(m_window);
    progress.setObjectName(QStringLiteral("LoadProgress"));
    progress.setWindowTitle(WindowText::Title);
    progress.setLabelText(LoadText::Progress);
    progress.setCancelButtonText(LoadText::Cancel);
    // Not modal: a modal dialog would keep the window's own close button from closing it. The
    // dropper keeps every other input from the window meanwhile.
    progress.setWindowModality(Qt::NonModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(std::numeric_limits<int>::max()); // the timer below shows it
    // The bar is set directly: QProgressDialog::setValue() would run a nested event loop.
    auto *bar = new QProgressBar(&progress);
    progress.setBar(bar);
    bar->setRange(0, 1000);
    bar->setValue(0);
    NameLoadProgress(progress, *bar);
    connect(&progress, &QProgressDialog::canceled, &loop, cancel);
    connect(&progress, &QDialog::rejected, &loop, cancel);

    QTimer showProgress;
    showProgress.setSingleShot(true);
    connect(&showProgress, &QTimer::timeout, &loop, [&] {
        dropper.Allow(&progress);
        progress.show();
    });
    QTimer updateBar;
    connect(&updateBar, &QTimer::timeout, &loop, [&] { bar->setValue(int(shared->fraction * 1000)); });
    // The window closed meanwhile: nobody waits for the dictionary any more.
    connect(qApp, &QApplication::lastWindowClosed, &loop, cancel);

    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // No thread could be made: memory, or the system's threads, are used up.
        delete thread;
        DictionaryFile failed;
        failed.problem = FileProblem::OutOfMemory;
        failed.path = path;
        return failed;
    }
    showProgress.start(ProgressDelayMs);
    updateBar.start(50);
    loop.exec();
    progress.hide();

    if (shared->cancelled || thread->isRunning()) {
        shared->cancelled = true;
        DictionaryFile cancelled;
        cancelled.problem = FileProblem::Cancelled;
        cancelled.path = path;
        return cancelled;
    }
    return std::move(shared->result);
}
