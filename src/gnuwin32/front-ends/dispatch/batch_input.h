// Batch mode's input file, looked at before the output file is touched: the
// engine would report a missing input only inside the output, over what the
// file held, and the console would show nothing.
#ifndef VEK_FRONT_ENDS_BATCH_INPUT_H
#define VEK_FRONT_ENDS_BATCH_INPUT_H

#include <optional>
#include <string>

/// Returns std::nullopt if infile is a file that can be opened for reading.
/// Otherwise
/// writes to standard error which input is missing, a folder or unreadable,
/// that nothing was run and that outfile was left as it was, and returns
/// kBatchNoInput.
std::optional<int> refuse_unreadable_input(const std::string &infile, const std::string &outfile);

#endif
