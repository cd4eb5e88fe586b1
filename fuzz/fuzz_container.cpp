// Arbitrary bytes as a container, checked and listed as they are; then as
// one item of the catalogue: the first byte picks the row, the rest fill the
// start of its slot (a picture's palette, so that the pixels stay quick to
// compress), which is checked, described and extracted as check, list and
// extract do for that row. One slot a run, not a whole container, keeps each
// run to the item's own work.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "zeb4-tool/container/container.h"
#include "zeb4-tool/importers/importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb4;
  const tool::ByteView raw(data, size);
  (void)tool::check_container(raw);
  (void)tool::list_container(raw);
  if (size == 0) return 0;

  const control::CatalogueRow& row = control::kCatalogue[data[0] % control::kCatalogue.size()];
  const bool picture = row.kind == control::ItemKind::kPicture;
  const uint32_t at = picture ? control::kPictureBytes : 0;
  static tool::Bytes slot;
  slot.assign(row.length, 0);
  std::copy_n(data + 1, std::min<size_t>(size - 1, row.length - at), slot.begin() + at);

  const tool::ByteView item(slot.data(), slot.size());
  const tool::Importer& importer = tool::importer_for(row.kind);
  if (importer.check) (void)importer.check(row, item);
  if (importer.describe) (void)importer.describe(item);
  if (importer.extract) (void)importer.extract(item);
  return 0;
}
