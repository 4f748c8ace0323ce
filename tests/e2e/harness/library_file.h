// What a built library file declares: the names it exports and the libraries
// it imports, read from the file itself (a PE DLL's export and import tables,
// or an ELF shared object's defined dynamic symbols and DT_NEEDED entries).
//
// Thread-safe: a function of the file's bytes.
#ifndef VANTOR_TESTS_E2E_HARNESS_LIBRARY_FILE_H_
#define VANTOR_TESTS_E2E_HARNESS_LIBRARY_FILE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantor::e2e {

struct LibraryTables {
  std::string moduleName;            // PE: the export table's name; ELF: empty
  std::vector<std::string> exports;  // names, as their bytes stand in the file
  std::vector<std::string> imports;  // library names
};

// Nothing when the file is neither a PE nor an ELF library, or is damaged.
std::optional<LibraryTables> readLibraryTables(const std::filesystem::path& file);

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_LIBRARY_FILE_H_
