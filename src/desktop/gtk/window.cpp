// The desktop window on GTK 3 and WebKitGTK: one application window whose
// web view shows the embedded interface, the command bridge between its
// page and the core, the application menu, dialogs, the clipboard and
// dropped files.
#include "desktop/gtk/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/free_memory.hpp"
#include "base/identity.hpp"
#include "desktop/gtk/answer_gzip.hpp"
#include "desktop/gtk/answer_pieces.hpp"
#include "desktop/gtk/answer_store.hpp"
#include "desktop/gtk/bridge_script.hpp"
#include "desktop/gtk/file_scope.hpp"
#include "desktop/gtk/schemes.hpp"

namespace kestro::window {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPageUri = "kestro://localhost/index.html";
constexpr std::string_view kPageOrigin = "kestro://localhost/";

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Runs `work` on a thread of its own, as dialog completions do: a dialog's
// handler may take locks and wait, which the GUI thread must never do.
template <class Work>
void run_detached(Work work) {
  std::thread(std::move(work)).detach();
}

// The state of a drag of files over the view. GTK 3 sends "drag-leave" just
// before "drag-drop", so a leave waits a moment for a drop that may follow.
struct DragState {
  bool active = false;
  bool entered = false;
  bool dropping = false;
  guint leave_timer = 0;
};

class GtkWindowHost final : public WindowHost {
 public:
  explicit GtkWindowHost(WindowCore core) : core_(std::move(core)), scope_(core_.home) {}

  FileScope& scope() { return scope_; }
  const WindowCore& core() const { return core_; }

  // Creates the web view and starts loading the page before the
  // application registers, so that the page's process starts meanwhile.
  void start_page();
  void activate(GtkApplication* app);

  // WindowHost
  void emit(std::string name, std::string payload_json) override {
    post([this, name = std::move(name), payload = std::move(payload_json)] {
      call_page("window.__kestroDeliver(event, payload);", "event", name, "payload", payload);
    });
  }
  void install_menu(MenuBar menu) override {
    post([this, menu = std::move(menu)] { set_menu(menu); });
  }
  void grant_file_scope(const fs::path& root) override { scope_.grant(root); }
  void pick_folder(std::function<void(std::optional<fs::path>)> done) override;
  void pick_files(bool multiple, std::vector<FileFilter> filters,
                  std::function<void(std::vector<fs::path>)> done) override;
  void read_clipboard_image(
      std::function<void(std::optional<ClipboardImage>, std::string)> done) override;
  void request_quit(int code) override {
    post([this, code] { ask_page_then_quit(code); });
  }

  [[noreturn]] static void end_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  }

  // Quitting and closing the window ask the page first, which answers at
  // once without unsaved text and otherwise asks the user.
  void ask_page_then_quit(int code);
  void on_close_answer(bool keep_open);

  bool navigation_allowed(std::string_view uri) const;
  bool page_committed() const { return page_committed_; }
  void on_load_changed(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) page_committed_ = true;
  }

  // Answers and events share one queue, always, so an event sent before an
  // answer reaches the page first.
  void post(std::function<void()> work) {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(work));
    if (!drain_scheduled_) {
      drain_scheduled_ = true;
      g_idle_add_full(G_PRIORITY_DEFAULT, &GtkWindowHost::drain, this, nullptr);
    }
  }

  bool page_is_ours() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri && std::string_view(uri).starts_with(kPageOrigin);
  }

  void on_script_message(JSCValue* value, WebKitScriptMessageReply* reply);
  std::string reply_envelope(CommandAnswer answer);
  std::optional<std::string> keep_for_page(std::string& json);
  bool carries_secret(const nlohmann::json& message) const;
  void on_menu_item(const std::string& id) {
    if (core_.menu_chosen) core_.menu_chosen(id);
  }
  void run_edit_command(const char* command) {
    if (view_) webkit_web_view_execute_editing_command(view_, command);
  }

  // Dropped files
  gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, guint time);
  void on_drag_leave(GtkWidget* widget);
  gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, guint time);
  void on_drag_data(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint time);

 private:
  static gboolean drain(gpointer self) {
    auto* host = static_cast<GtkWindowHost*>(self);
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(host->queue_mutex_);
      batch.swap(host->queue_);
      host->drain_scheduled_ = false;
    }
    for (auto& work : batch) work();
    return G_SOURCE_REMOVE;
  }

  // Calls a page function with two text arguments, never pasting them into
  // the script's text.
  void call_page(const char* body, const char* name1, const std::string& value1, const char* name2,
                 const std::string& value2) {
    if (!page_is_ours()) return;
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert_value(&dict, name1, g_variant_new_string(value1.c_str()));
    g_variant_dict_insert_value(&dict, name2, g_variant_new_string(value2.c_str()));
    webkit_web_view_call_async_javascript_function(view_, body, -1, g_variant_dict_end(&dict),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void deliver_drop(const std::string& type, const std::vector<std::string>& paths) {
    call_page("window.__kestroDeliverDrop(type, paths);", "type", type, "paths",
              json_text(nlohmann::json(paths)));
  }

  void set_menu(const MenuBar& menu);
  void create_view();

  WindowCore core_;
  FileScope scope_;
  AnswerStore answers_;
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkAccelGroup* accel_group_ = nullptr;
  WebKitWebView* view_ = nullptr;
  DragState drag_;
  std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  bool drain_scheduled_ = false;
  bool activated_ = false;
  bool page_committed_ = false;
  bool asking_to_close_ = false;
  int close_code_ = 0;
};

// Text of a JSCValue holding a string; empty for anything else.
std::string value_text(JSCValue* value) {
  if (!jsc_value_is_string(value)) return {};
  char* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// Compared in full whatever the first difference, so that the time taken
// tells a frame nothing about the secret.
bool GtkWindowHost::carries_secret(const nlohmann::json& message) const {
  const auto key = message.find("key");
  if (key == message.end() || !key->is_string()) return false;
  const std::string& given = key->get_ref<const std::string&>();
  const std::string& secret = core_.bridge_secret;
  if (secret.empty() || given.size() != secret.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

// Every frame of the page can post on the channel; only the top frame's
// bridge knows the run's secret, so a message without it is refused.
void GtkWindowHost::on_script_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(value);
  nlohmann::json message = nlohmann::json::parse(value_text(value), nullptr, false);
  if (!page_is_ours() || !message.is_object() || !carries_secret(message)) {
    webkit_script_message_reply_return_error_message(reply, "refused");
    return;
  }
  if (!message.contains("cmd") || !message["cmd"].is_string()) {
    reply_with(reply, context, answer_envelope(false, {}, "malformed command message"));
    return;
  }
  const std::string name = message["cmd"].get<std::string>();
  const std::string args = message.contains("args") ? json_text(message["args"]) : "{}";
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  core_.invoke(name, args, [this, reply, context](CommandAnswer answer) {
    post([reply, context, envelope = reply_envelope(std::move(answer))] {
      reply_with(reply, context, envelope);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  });
}

// The reply to a command message, made on the thread that answers: a large
// value is kept for the page to fetch, the reply carrying only its id.
std::string GtkWindowHost::reply_envelope(CommandAnswer answer) {
  const bool large = answer.value_json.size() >= kStoredAnswerFrom;
  std::optional<std::string> envelope;
  if (answer.ok && large) envelope = keep_for_page(answer.value_json);
  if (!envelope) envelope = answer_envelope(answer.ok, answer.value_json, answer.error);
  answer = {};
  if (large) hand_back_free_memory();
  return std::move(*envelope);
}

// The answer kept as it is below kPlainAnswerBelow, else compressed on
// this thread and the loop helpers while a thread of its own finds the
// pieces; none when it could not be kept (`json` is then as it was, and the
// reply carries the answer itself).
std::optional<std::string> GtkWindowHost::keep_for_page(std::string& json) {
  if (json.size() < kPlainAnswerBelow) {
    const std::size_t size = json.size();
    AnswerStore::Answer plain{std::move(json), false};
    const auto id = answers_.keep(std::move(plain));
    if (!id) {
      json = std::move(plain.body);
      return std::nullopt;
    }
    return stored_answer_envelope(*id, size, "[]", /*plain=*/true);
  }
  std::optional<std::string> pieces;
  std::optional<std::string> body;
  {
    std::jthread cutting([&json, &pieces] {
      try {
        pieces = cut_plan_json(cut_answer(json, kAnswerPieceBytes));
      } catch (const std::exception&) {
      }
    });
    try {
      body = gzip_in_parts(json);
    } catch (const std::exception&) {
    }
  }
  if (!pieces || !body) return std::nullopt;
  const auto id = answers_.keep({std::move(*body), true});
  if (!id) return std::nullopt;
  return stored_answer_envelope(*id, json.size(), *pieces);
}

void close_answer_cb(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // Only a plain "false" keeps the window: a page that cannot answer (still
  // loading, or broken) must not keep the user from quitting.
  const bool keep_open = value && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  static_cast<GtkWindowHost*>(self)->on_close_answer(keep_open);
}

void GtkWindowHost::ask_page_then_quit(int code) {
  if (asking_to_close_) {
    // The question is showing; a page that hangs cannot answer it, so a
    // further request then ends the program.
    if (!webkit_web_view_get_is_web_process_responsive(view_)) end_process(code);
    return;
  }
  if (!view_ || !page_is_ours()) end_process(code);
  asking_to_close_ = true;
  close_code_ = code;
  webkit_web_view_call_async_javascript_function(view_, "return await window.__kestroAskClose();",
                                                 -1, nullptr, nullptr, nullptr, nullptr,
                                                 close_answer_cb, this);
}

void GtkWindowHost::on_close_answer(bool keep_open) {
  asking_to_close_ = false;
  if (!keep_open) end_process(close_code_);
}

void on_menu_activate(GtkMenuItem* item, gpointer self) {
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "kestro-id"));
  if (id) static_cast<GtkWindowHost*>(self)->on_menu_item(id);
}

void on_edit_activate(GtkMenuItem* item, gpointer self) {
  const char* command = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "kestro-edit"));
  if (command) static_cast<GtkWindowHost*>(self)->run_edit_command(command);
}

const char* edit_command(MenuEntry::Kind kind) {
  switch (kind) {
    case MenuEntry::Kind::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case MenuEntry::Kind::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case MenuEntry::Kind::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case MenuEntry::Kind::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case MenuEntry::Kind::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case MenuEntry::Kind::select_all:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default:
      return nullptr;
  }
}

const char* edit_label(MenuEntry::Kind kind) {
  switch (kind) {
    case MenuEntry::Kind::undo:
      return "_Undo";
    case MenuEntry::Kind::redo:
      return "_Redo";
    case MenuEntry::Kind::cut:
      return "Cu_t";
    case MenuEntry::Kind::copy:
      return "_Copy";
    case MenuEntry::Kind::paste:
      return "_Paste";
    case MenuEntry::Kind::select_all:
      return "Select _All";
    default:
      return "";
  }
}

// The Edit items run the web view's editing commands and bind no keys: the
// page's own Control+Z must not undo twice.
void GtkWindowHost::set_menu(const MenuBar& menu) {
  if (!box_) return;
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& submenu : menu) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.title.c_str());
    GtkWidget* items = gtk_menu_new();
    for (const auto& entry : submenu.entries) {
      GtkWidget* item = nullptr;
      if (entry.kind == MenuEntry::Kind::separator) {
        item = gtk_separator_menu_item_new();
      } else if (entry.kind == MenuEntry::Kind::item) {
        item = gtk_menu_item_new_with_label(entry.label.c_str());
        g_object_set_data_full(G_OBJECT(item), "kestro-id", g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(item, "activate", G_CALLBACK(on_menu_activate), this);
        if (entry.quit_accelerator) {
          gtk_widget_add_accelerator(item, "activate", accel_group_, GDK_KEY_q, GDK_CONTROL_MASK,
                                     GTK_ACCEL_VISIBLE);
        }
      } else {
        item = gtk_menu_item_new_with_mnemonic(edit_label(entry.kind));
        g_object_set_data(G_OBJECT(item), "kestro-edit",
                          const_cast<char*>(edit_command(entry.kind)));
        g_signal_connect(item, "activate", G_CALLBACK(on_edit_activate), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(items), item);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  if (menu_bar_) gtk_widget_destroy(menu_bar_);
  menu_bar_ = bar;
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), bar, 0);
  gtk_widget_show_all(bar);
}

void file_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<std::function<void(std::vector<fs::path>)>*>(data);
  std::vector<fs::path> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = files; it; it = it->next) {
      char* path = g_file_get_path(G_FILE(it->data));
      if (path) paths.emplace_back(path);
      g_free(path);
    }
    g_slist_free_full(files, g_object_unref);
  }
  run_detached([done = std::unique_ptr<std::function<void(std::vector<fs::path>)>>(done),
                paths = std::move(paths)] { (*done)(paths); });
  g_object_unref(dialog);
}

void open_chooser(GtkWidget* parent, GtkFileChooserAction action, bool multiple,
                  const std::vector<FileFilter>& filters,
                  std::function<void(std::vector<fs::path>)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, GTK_WINDOW(parent), action, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  for (const auto& each : filters) {
    const FileFilter* filter = &each;
    GtkFileFilter* file_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(file_filter, filter->name.c_str());
    for (const auto& extension : filter->extensions) {
      gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), file_filter);
  }
  // Owned by the response handler, which runs once.
  auto* handler =
      std::make_unique<std::function<void(std::vector<fs::path>)>>(std::move(done)).release();
  g_signal_connect(dialog, "response", G_CALLBACK(file_chooser_response), handler);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkWindowHost::pick_folder(std::function<void(std::optional<fs::path>)> done) {
  post([this, done = std::move(done)]() mutable {
    open_chooser(window_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false, {},
                 [done = std::move(done)](std::vector<fs::path> paths) {
                   done(paths.empty() ? std::nullopt : std::optional(paths.front()));
                 });
  });
}

void GtkWindowHost::pick_files(bool multiple, std::vector<FileFilter> filters,
                               std::function<void(std::vector<fs::path>)> done) {
  post([this, multiple, filters = std::move(filters), done = std::move(done)]() mutable {
    open_chooser(window_, GTK_FILE_CHOOSER_ACTION_OPEN, multiple, filters, std::move(done));
  });
}

// Tight RGBA rows from a pixbuf: alpha 255 where it has three channels, row
// padding dropped.
ClipboardImage pixbuf_to_rgba(GdkPixbuf* pixbuf) {
  ClipboardImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  std::size_t out = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const guchar* row = pixels + static_cast<std::size_t>(y) * stride;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const guchar* px = row + static_cast<std::size_t>(x) * channels;
      image.rgba[out++] = px[0];
      image.rgba[out++] = px[1];
      image.rgba[out++] = px[2];
      image.rgba[out++] = channels >= 4 ? px[3] : 255;
    }
  }
  return image;
}

using ClipboardDone = std::function<void(std::optional<ClipboardImage>, std::string)>;

void clipboard_image_received(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
  std::unique_ptr<ClipboardDone> done(static_cast<ClipboardDone*>(data));
  if (!pixbuf) {
    (*done)(std::nullopt, "the clipboard holds no image");
    return;
  }
  (*done)(pixbuf_to_rgba(pixbuf), {});
}

// The asynchronous request: the waiting variant runs a nested main loop,
// which would deliver script messages in the middle of a command.
void GtkWindowHost::read_clipboard_image(ClipboardDone done) {
  post([done = std::move(done)]() mutable {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_image(clipboard, clipboard_image_received,
                                std::make_unique<ClipboardDone>(std::move(done)).release());
  });
}

GtkTargetList* file_targets() {
  static GtkTargetList* targets = [] {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(list, 0);
    return list;
  }();
  return targets;
}

bool carries_files(GtkWidget* widget, GdkDragContext* context) {
  return gtk_drag_dest_find_target(widget, context, file_targets()) != GDK_NONE;
}

gboolean GtkWindowHost::on_drag_motion(GtkWidget* widget, GdkDragContext* context, guint time) {
  if (!carries_files(widget, context)) return FALSE;
  if (drag_.leave_timer) {
    g_source_remove(drag_.leave_timer);
    drag_.leave_timer = 0;
  }
  if (!drag_.active) {
    drag_ = DragState{.active = true};
    gtk_drag_get_data(widget, context, gtk_drag_dest_find_target(widget, context, file_targets()),
                      time);
  } else if (drag_.entered) {
    deliver_drop("over", {});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void GtkWindowHost::on_drag_leave(GtkWidget* widget) {
  if (!drag_.active) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (drag_.leave_timer) g_source_remove(drag_.leave_timer);
  drag_.leave_timer = g_timeout_add(
      150,
      [](gpointer self) -> gboolean {
        auto* host = static_cast<GtkWindowHost*>(self);
        host->drag_.leave_timer = 0;
        if (host->drag_.active && !host->drag_.dropping) {
          if (host->drag_.entered) host->deliver_drop("leave", {});
          host->drag_ = DragState{};
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean GtkWindowHost::on_drag_drop(GtkWidget* widget, GdkDragContext* context, guint time) {
  if (!carries_files(widget, context)) return FALSE;
  if (drag_.leave_timer) {
    g_source_remove(drag_.leave_timer);
    drag_.leave_timer = 0;
  }
  drag_.active = true;
  drag_.dropping = true;
  gtk_drag_get_data(widget, context, gtk_drag_dest_find_target(widget, context, file_targets()),
                    time);
  return TRUE;
}

std::vector<std::string> dropped_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path) paths.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  return paths;
}

void GtkWindowHost::on_drag_data(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data,
                                 guint time) {
  if (!drag_.active) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const std::vector<std::string> paths = dropped_paths(data);
  if (drag_.dropping) {
    if (!drag_.entered) deliver_drop("enter", paths);
    deliver_drop("drop", paths);
    gtk_drag_finish(context, TRUE, FALSE, time);
    drag_ = DragState{};
    return;
  }
  if (!drag_.entered) {
    drag_.entered = true;
    deliver_drop("enter", paths);
  }
}

gboolean drag_motion_cb(GtkWidget* w, GdkDragContext* c, gint, gint, guint t, gpointer self) {
  return static_cast<GtkWindowHost*>(self)->on_drag_motion(w, c, t);
}
void drag_leave_cb(GtkWidget* w, GdkDragContext*, guint, gpointer self) {
  static_cast<GtkWindowHost*>(self)->on_drag_leave(w);
}
gboolean drag_drop_cb(GtkWidget* w, GdkDragContext* c, gint, gint, guint t, gpointer self) {
  return static_cast<GtkWindowHost*>(self)->on_drag_drop(w, c, t);
}
void drag_data_cb(GtkWidget* w, GdkDragContext* c, gint, gint, GtkSelectionData* d, guint, guint t,
                  gpointer self) {
  static_cast<GtkWindowHost*>(self)->on_drag_data(w, c, d, t);
}

gboolean script_message_cb(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<GtkWindowHost*>(self)->on_script_message(value, reply);
  return TRUE;
}

bool same_document(std::string_view a, std::string_view b) {
  return a.substr(0, a.find('#')) == b.substr(0, b.find('#'));
}

// Only the interface's page loads in the window, once: what a note holds
// (a refresh, a link aimed at the top frame, a form) must not blank the
// window, reload it or take it elsewhere; the page itself never navigates.
// Once it is there only moves within it remain (a footnote link).
bool GtkWindowHost::navigation_allowed(std::string_view uri) const {
  if (!uri.starts_with(kPageOrigin)) return false;
  if (!page_committed_) return true;
  const char* current = webkit_web_view_get_uri(view_);
  return uri.find('#') != std::string_view::npos && current && same_document(uri, current);
}

// Links leave through the interface's open command, never by navigating the
// window. Frames inside the page never get a document of their own: their
// navigations are refused, or, for an address within the page, its answer.
gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer self) {
  const auto* host = static_cast<GtkWindowHost*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (host->navigation_allowed(uri ? uri : "")) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
        host->page_committed() ||
        !webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  static_cast<GtkWindowHost*>(self)->on_load_changed(event);
}

GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

gboolean delete_event_cb(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowHost*>(self)->ask_page_then_quit(0);
  return TRUE;
}

WebKitWebView* automation_view_cb(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void automation_started_cb(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kestro");
  webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view_cb), view);
}

GdkPixbuf* window_icon(const WindowCore& core) {
  const std::optional<PackedAsset> packed = core.asset ? core.asset("/logo.png") : std::nullopt;
  const std::optional<std::string> logo = packed ? unpack_asset(*packed) : std::nullopt;
  if (!logo) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* icon = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(logo->data()), logo->size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    GdkPixbuf* full = gdk_pixbuf_loader_get_pixbuf(loader);
    if (full) icon = gdk_pixbuf_scale_simple(full, 32, 32, GDK_INTERP_BILINEAR);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return icon;
}

// The installed icon theme's icon when the application is installed, so the
// window shows what its menu entry and dock show; else the built-in image.
void set_window_icon(GtkWindow* window, const WindowCore& core) {
  const char* name = core.config.application_id.c_str();
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name)) {
    gtk_window_set_icon_name(window, name);
  } else if (GdkPixbuf* icon = window_icon(core)) {
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
}

void GtkWindowHost::create_view() {
  const std::string data = (core_.data_dir / "data").string();
  const std::string cache = (core_.data_dir / "cache").string();
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  register_schemes(context, core_, scope_, answers_);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string script = bridge_script(core_.config.version, core_.bridge_secret);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  g_signal_connect(content, "script-message-with-reply-received::kestro",
                   G_CALLBACK(script_message_cb), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "kestro",
                                                                         nullptr);
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                   "default-content-security-policy", core_.config.content_security_policy.c_str(),
                   "is-controlled-by-automation", core_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  if (core_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started_cb), view_);
  }
  g_object_unref(context);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy_cb), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed_cb), this);
  g_signal_connect(view_, "create", G_CALLBACK(create_cb), this);
  g_signal_connect(view_, "drag-motion", G_CALLBACK(drag_motion_cb), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(drag_leave_cb), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(drag_drop_cb), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(drag_data_cb), this);
}

void GtkWindowHost::activate(GtkApplication* app) {
  if (activated_) return;
  activated_ = true;
  window_ = gtk_application_window_new(app);
  const WindowConfig& config = core_.config;
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  set_window_icon(GTK_WINDOW(window_), core_);
  accel_group_ = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window_), accel_group_);
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  if (!view_) start_page();
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  g_object_unref(view_);  // the box holds it from now on
  g_signal_connect(window_, "delete-event", G_CALLBACK(delete_event_cb), this);
  gtk_widget_show_all(window_);
  if (core_.started) core_.started(*this);
}

void GtkWindowHost::start_page() {
  create_view();
  // Kept until the window's box takes it.
  g_object_ref_sink(view_);
  webkit_web_view_load_uri(view_, kPageUri);
}

void activate_cb(GtkApplication* app, gpointer self) {
  static_cast<GtkWindowHost*>(self)->activate(app);
}

}  // namespace

int run_window(WindowCore core, std::string& error) {
  // The desktop entry is named by the application id and names it as its
  // window class: the window's program name and X11 class carry the id, so
  // the dock groups the window under the entry and shows its icon. GTK
  // makes a class of its own while it starts; ours is set after.
  g_set_prgname(core.config.application_id.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
    return 101;
  }
  gdk_set_program_class(core.config.application_id.c_str());
  // Lives until the process ends: quitting ends the process without
  // unwinding, so nothing is destroyed under a running command.
  static std::unique_ptr<GtkWindowHost> owner;
  owner = std::make_unique<GtkWindowHost>(std::move(core));
  GtkWindowHost* host = owner.get();
  host->start_page();
  GtkApplication* app =
      gtk_application_new(host->core().config.application_id.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate_cb), host);
  // Only the program name: GTK would read options and file names of the
  // process's own arguments and end the process over them.
  char name[] = "kestro";
  char* argv[] = {name, nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  if (status != 0) error = "the application ended with status " + std::to_string(status);
  GtkWindowHost::end_process(status);
  return status;
}

}  // namespace kestro::window

namespace {

int run_window_entry(kestro::window::WindowCore* core, std::string* error) {
  return kestro::window::run_window(std::move(*core), *error);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* kestro_module_window() {
  static const kestro::window::WindowModuleTable table{&run_window_entry};
  return &table;
}
