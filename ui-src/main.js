// The page's entry: runs the start-up once the page has loaded.
import { init } from "./start/init.js";

performance.mark("kestro-start");

init();
