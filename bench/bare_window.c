// The reference of the window benchmark: a bare GTK window of the program's
// size holding one WebKit view that loads a page from a folder, and nothing
// else (no vault, no commands, no bridge). Started by WebKitWebDriver like
// the program, so both are timed the same way; the page sets its own mark.
//
//   bare_window [--automation] PAGE.html
#include <stdio.h>
#include <string.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static WebKitWebView* automation_view(WebKitAutomationSession* session, gpointer view) {
  (void)session;
  return WEBKIT_WEB_VIEW(view);
}

static void automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                               gpointer view) {
  (void)context;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-window");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), view);
}

static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    puts("loaded");
    fflush(stdout);
  }
}

int main(int argc, char** argv) {
  gboolean automation = FALSE;
  const char* page = NULL;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--automation") == 0)
      automation = TRUE;
    else
      page = argv[i];
  }
  if (page == NULL) {
    fputs("usage: bare_window [--automation] PAGE.html\n", stderr);
    return 2;
  }
  gtk_init(NULL, NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  WebKitWebContext* context = webkit_web_context_new();
  WebKitWebView* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "is-controlled-by-automation", automation, NULL));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), view);
  }
  g_object_unref(context);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  GFile* file = g_file_new_for_commandline_arg(page);
  char* uri = g_file_get_uri(file);
  webkit_web_view_load_uri(view, uri);
  g_free(uri);
  g_object_unref(file);
  gtk_main();
  return 0;
}
