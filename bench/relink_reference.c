/* The reference of bench/rename.bench.sh: what a rename with link rewriting
 * costs done by hand, durably. Reads every note below a workspace folder,
 * rewrites "[[OLD]]" to "[[NEW]]" in the notes holding it (each written to
 * a temporary file, all flushed with one syncfs, then renamed over their
 * notes) and prints the path of each note rewritten.
 *   relink_reference WORKSPACE OLD NEW
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* g_old;
static const char* g_new;
static char** g_pending;
static size_t g_count, g_capacity;

static char* read_whole(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return NULL;
  }
  char* text = malloc((size_t)st.st_size + 1);
  size_t length = 0;
  ssize_t n;
  while (text && (n = read(fd, text + length, (size_t)st.st_size - length)) > 0)
    length += (size_t)n;
  close(fd);
  *size = length;
  return text;
}

static int write_rewritten(const char* path, const char* text, size_t size) {
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.tmp", path);
  int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  const size_t old_len = strlen(g_old), new_len = strlen(g_new);
  const char* at = text;
  const char* end = text + size;
  const char* hit;
  while ((hit = memmem(at, (size_t)(end - at), g_old, old_len)) != NULL) {
    if (write(fd, at, (size_t)(hit - at)) < 0 || write(fd, g_new, new_len) < 0) break;
    at = hit + old_len;
  }
  int ok = write(fd, at, (size_t)(end - at)) >= 0;
  close(fd);
  return ok ? 0 : -1;
}

static int visit(const char* path, const struct stat* st, int type, struct FTW* ftw) {
  (void)st;
  (void)ftw;
  if (type == FTW_D && strstr(path, "/.kestro-backups") != NULL) return FTW_SKIP_SUBTREE;
  if (type != FTW_F) return 0;
  const size_t len = strlen(path);
  if (len < 3 || strcmp(path + len - 3, ".md") != 0) return 0;
  size_t size = 0;
  char* text = read_whole(path, &size);
  if (!text) return 0;
  if (memmem(text, size, g_old, strlen(g_old)) != NULL && write_rewritten(path, text, size) == 0) {
    if (g_count == g_capacity) {
      g_capacity = g_capacity ? g_capacity * 2 : 1024;
      g_pending = realloc(g_pending, g_capacity * sizeof *g_pending);
    }
    g_pending[g_count++] = strdup(path);
  }
  free(text);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: relink_reference WORKSPACE OLD NEW\n");
    return 2;
  }
  static char old_link[1024], new_link[1024];
  snprintf(old_link, sizeof old_link, "[[%s]]", argv[2]);
  snprintf(new_link, sizeof new_link, "[[%s]]", argv[3]);
  g_old = old_link;
  g_new = new_link;
  if (nftw(argv[1], visit, 64, FTW_PHYS | FTW_ACTIONRETVAL) != 0) return 1;
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0 || syncfs(fd) != 0) return 1;
  close(fd);
  for (size_t i = 0; i < g_count; ++i) {
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.tmp", g_pending[i]);
    if (rename(temp, g_pending[i]) != 0) return 1;
    printf("%s\n", g_pending[i]);
  }
  return 0;
}
