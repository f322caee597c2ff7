// The batch window BATCHJOB: one report job run over every data folder below a chosen folder. For
// each sub-folder (in name order) that holds a hospital data file, the data tables name that
// sub-folder's files, their layout is checked and converted, and the job runs with the chosen
// output kind; the protocol says how each folder went. However the batch ends (the last folder,
// the window closed, the thread cancelled), the data tables name the own data folder again.
// The job and the root folder chosen (GLO:SJOB, GLO:SDIR) preset the window the next time.
#pragma once

namespace shell {

// On a program thread of its own; the frame's menu starts it by name.
void BATCHJOB();

} // namespace shell
