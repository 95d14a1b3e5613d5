#pragma once

#include "core/dictionary_file.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QThread;
class QWidget;

// Reads a dictionary file off the window's thread. Meanwhile the window keeps painting, the
// clicks and keys given to it are dropped (not queued for later), and after a moment a progress
// dialog offers «Отмена». The dialog is not modal (a modal one would keep the window's own close
// button from closing it); dropping the window's input keeps it inert instead. Cancelling
// returns at once; the read stops on its own a moment later and its result is thrown away.
class DictionaryLoad final : public QObject
{
    Q_OBJECT

public:
    using Reader
        = std::function<DictionaryFile(const QString &path, const ReadProgress &progress, TextFormat format)>;

    // How long a load runs before the progress dialog shows.
    static constexpr int ProgressDelayMs = 400;

    explicit DictionaryLoad(QWidget *window);
    // Waits for reads that were cancelled but have not stopped yet.
    ~DictionaryLoad() override;

    // The reader to use; ReadDictionaryFile unless a test sets another.
    void SetReader(Reader reader) { m_reader = std::move(reader); }

    // Reads `path` in `format`; FileProblem::Cancelled when the user cancelled or the window was
    // closed.
    DictionaryFile Run(const QString &path, TextFormat format = {});

private:
    QWidget *m_window;
    Reader m_reader;
    std::vector<QPointer<QThread>> m_reads; // still running
};
