#pragma once

#include <QString>

class TransferCenter;

// What the progress window's controller is told about: the number of jobs, a hyphen and the
// first job's total ("2-40"; "0-0" when idle). A change means a job came or went or the first
// job's size became known; progress alone never changes it. Main thread.
QString transferProgressWindowKey(const TransferCenter& center);
