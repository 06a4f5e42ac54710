// A minimal page for the web mode: asks the server for its set-up status and
// the notes of the active workspace and lists them.
"use strict";

const $ = (id) => document.getElementById(id);

function pageToken() {
  return new URLSearchParams(window.location.search).get("token") || "";
}

async function invoke(cmd, args) {
  const token = pageToken();
  const url = "/api/invoke" + (token ? "?token=" + encodeURIComponent(token) : "");
  const headers = { "Content-Type": "application/json" };
  if (token) headers["Authorization"] = "Bearer " + token;
  const response = await fetch(url, {
    method: "POST",
    headers,
    body: JSON.stringify({ cmd, args: args || {} }),
  });
  let value = null;
  try {
    value = await response.json();
  } catch (_) {
    value = null;
  }
  if (!response.ok) {
    throw new Error((value && value.error) || "request failed");
  }
  return value;
}

function renderNotes(notes) {
  const list = $("note-list");
  list.replaceChildren();
  for (const note of notes) {
    const item = document.createElement("li");
    item.className = "note-item";
    item.dataset.path = note.path;
    const title = document.createElement("span");
    title.className = "note-title";
    title.textContent = note.title;
    const category = document.createElement("span");
    category.className = "note-category";
    category.textContent = note.category;
    item.append(title, category);
    list.append(item);
  }
  $("status").textContent = notes.length + " note(s)";
}

async function start() {
  try {
    const status = await invoke("setup_status");
    $("vault-path").textContent = status.vaultPath;
    renderNotes(await invoke("note_list"));
  } catch (err) {
    $("status").textContent = String(err.message || err);
    $("status").classList.add("error");
  }
}

start();
