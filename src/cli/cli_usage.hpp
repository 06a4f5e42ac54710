// The fixed texts of the command line: the usage text and the version line.
#pragma once

#include <string_view>

namespace kestro {

// Printed unchanged and followed by one line break.
inline constexpr std::string_view kUsageText =
    "Kestro \u2014 vault-based markdown notes (CLI mode)\n"
    "\n"
    "USAGE:\n"
    "  kestro list [--category X] [--workspace W] [--json]\n"
    "  kestro show <note> [--workspace W] [--html] [--raw]\n"
    "  kestro new <name> [--category X] [--workspace W]\n"
    "  kestro edit <note> --content-file <file> | --stdin [--workspace W]\n"
    "  kestro rename <note> <newname> [--workspace W]\n"
    "  kestro delete <note> [--force] [--workspace W]\n"
    "  kestro import <file.md>... [--workspace W]\n"
    "  kestro search \"<query>\" [--json]   (always searches across all workspaces)\n"
    "  kestro plugins [--json]\n"
    "  kestro run <plugin> [--note <note>] [--workspace W]\n"
    "  kestro workspace list [--json]\n"
    "  kestro workspace new <name>\n"
    "  kestro workspace rename <old> <new>\n"
    "  kestro workspace delete <name>\n"
    "  kestro settings [get | set <key> <value>]\n"
    "  kestro mcp [--read-write]\n"
    "  kestro serve [--port 8420] [--bind 127.0.0.1] [--token TOKEN] [--workspace W]\n"
    "  kestro help\n"
    "\n"
    "--workspace defaults to the profile's active workspace (\"Default\" unless changed).\n"
    "Search syntax: terms are ANDed; \"exact phrase\"; tag:dev category:X title:Y; -excluded\n"
    "Settings keys: vaultPath, theme, themeMode, editorFontSize, logLevel";

}  // namespace kestro
