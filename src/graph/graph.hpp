// The link graph of a workspace and the link queries over its notes.
#pragma once

#include "graph/link_queries.hpp"
#include "graph/note_graph.hpp"
