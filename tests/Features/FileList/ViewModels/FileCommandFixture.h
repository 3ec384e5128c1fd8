/*
 * Gives file-command tests a model whose transfers run through a real queue while its file
 * operations go to a scripted repository. SetUp builds the scratch folder, repository, queue and
 * model in that order, and makes the queue the application's before the model exists. Tests create
 * files, reload, run a command on the model and wait with the event loop running. A test can hold
 * the queue with a blocker job or hold repository calls by flags; TearDown lifts both before it
 * takes the objects apart.
 */
#pragma once

#include "ScriptedFileRepository.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TransferJob.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A shown folder in a scratch directory with a Trash beside it, a real transfer queue set as the
// app's, a journal, and the folder's model over a scripted repository.
class FileCommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        m_folder = m_scratch->filePath("shown");
        QDir().mkpath(m_folder);
        repository = std::make_shared<ScriptedFileRepository>(m_scratch->filePath("Trash"));
        center = std::make_unique<TransferCenter>();
        AppRuntime::setTransferCenter(center.get());
        model = std::make_unique<FileListViewModel>(QUrl::fromLocalFile(m_folder), repository);
        model->setFootprints(&footprints);
    }

    void TearDown() override
    {
        // A test may have finished its blocker already, so just the open ones are finished here;
        // one left open would keep its job in the queue and the wait below would run to its
        // timeout.
        for (const auto& blocker : m_blockers) {
            if (!blocker->future().isFinished())
                blocker->finish();
        }
        // The holds are lifted before the wait for the queue, because a job stuck behind a held
        // repository call could not end.
        repository->holdTrash = false;
        repository->holdListing = false;
        repository->holdRemove = false;
        repository->trashGate.release(1000);
        repository->listingGate.release(1000);
        repository->removeGate.release(1000);
        waitFor([this] { return center->jobs().isEmpty(); });
        // The application keeps a raw pointer to a queue this fixture owns, so it is cleared
        // before center is destroyed with the fixture.
        AppRuntime::setTransferCenter(nullptr);
        model.reset();
    }

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    QList<QUrl> urls(const QStringList& names) const
    {
        QList<QUrl> result;
        for (const QString& name : names)
            result << url(name);
        return result;
    }

    void makeFiles(const QStringList& names)
    {
        for (const QString& name : names)
            TestSupport::writeFile(path(name), name.toUtf8());
    }

    void reloadAndWait()
    {
        QFuture<void> done = model->reload();
        // ASSERT_TRUE returns from this helper alone; after a timeout the calling test records a
        // failure but carries on.
        ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (const FileItem& item : model->items())
            names << item.name;
        return names;
    }

    bool queueIsIdle()
    {
        return waitFor([this] { return center->jobs().isEmpty(); });
    }

    // A job that holds the queue until `release` finishes.
    QPromise<void>* blockQueue()
    {
        auto* blocker = new QPromise<void>();
        // The fixture owns the promise. The caller may finish the returned pointer but must not
        // delete it, and it stays valid until the fixture is destroyed.
        m_blockers.emplace_back(blocker);
        blocker->start();
        center->enqueue(
            new TransferJob(FileTransferProgressKind::copy, "blocker",
                            [future = blocker->future()](TransferJob&) { return future; }));
        return blocker;
    }

    // Declared first and so destroyed last: the directory object outlives the queue and repository
    // that work in it.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_folder;
    std::shared_ptr<ScriptedFileRepository> repository;
    std::unique_ptr<TransferCenter> center;
    FootprintsStore footprints;
    std::unique_ptr<FileListViewModel> model;
    std::vector<std::unique_ptr<QPromise<void>>> m_blockers;
};
