#pragma once

// Runs one user action again and again, each time with a fault at the next point where it
// reaches the disk, until it runs through without one; after every run it checks what the
// next start of the program finds.
#include "fault_vfs.h"

#include <QString>
#include <QStringList>
#include <array>

namespace qvr::testing {

// One action that writes, with the files it starts from and what it leaves.
class FaultCase {
public:
    virtual ~FaultCase() = default;
    virtual QString name() const = 0;
    // The files prepare() copies from, made before the sweep.
    virtual QStringList fixtures() const = 0;
    // Puts the files the action starts from into an empty folder.
    virtual void prepare(const QString& folder) = 0;
    // The action, as the user runs it: the message the user was shown when it failed,
    // empty when it succeeded.
    virtual QString act() = 0;
    // After a fault that did not end the program: what the user does next (a second try),
    // and what went wrong on the way. The disk works again by now; `after` is the state
    // after the action.
    virtual QStringList carryOn(const QString& /*message*/, const QString& /*after*/) { return {}; }
    // Lets go of every connection and file: the program ends.
    virtual void finish() = 0;
    // The databases the program opens at its next start.
    virtual QStringList databases(const QString& folder) const = 0;
    // Files of the database kind that the action writes for someone else (an exchange file):
    // they must be whole, but no program starts on them.
    virtual QStringList writtenFiles(const QString& /*folder*/) const { return {}; }
    // What the action writes, as text: equal texts mean equal data. Identity texts and the
    // times of writing are given as the order they appear in, so two runs compare equal.
    virtual QString state(const QString& folder) = 0;
};

// What a sweep reached: the fault points of each kind, the power cuts and the runs.
struct SweepCount {
    std::array<int, 4> points{};
    int powerCuts = 0;
    int runs = 0;
    QString text() const;
};

// Runs the case once without a fault for the state after, then for every kind of call
// (with an I/O error, and with a full disk that stays full) and for a power cut at every
// write, each point in turn. Every run's problems are reported as test failures, the first
// few in full. `mixedCuts` also cuts at every other write with a random part of the
// unsynced writes kept.
SweepCount sweepFaults(FaultCase& faultCase, bool mixedCuts = true);

// Dump helpers for states: every table in rowid order, blobs as hex.
QString databaseText(const QString& path);
// Identity texts ({8-4-4-4-12}) and date-times of today named by their first appearance.
QString withNamedIdentities(const QString& text);

} // namespace qvr::testing
