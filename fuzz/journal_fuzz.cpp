// The installer's journal as a damaged disk or an editor may leave it: no
// crash; a text that reads as a journal is written back as exactly the
// journal it read, and anything cut off its end never reads as one.
#include "fuzz_input.h"
#include "journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const std::optional<Journal> journal = parse_journal(text);
  if (!journal)
    return 0;
  const std::string written = format_journal(*journal);
  FUZZ_CHECK(parse_journal(written) == journal);
  FUZZ_CHECK(!parse_journal(std::string_view(written).substr(0, written.size() - 1)));
  return 0;
}
