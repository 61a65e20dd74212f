#!/usr/bin/python3
"""The other client of the sync tests, python3-caldav, which shares no code with Tasklume.

caldav_peer.py CALENDAR_URL USER COMMAND [ARGUMENTS]; the password comes in the environment
variable PEER_PASSWORD.
  list                   one JSON list of the tasks: href, uid, summary, categories, done
  add UID SUMMARY        saves a new task
  edit UID FIELD VALUE   sets SUMMARY, CATEGORIES (one value) or DESCRIPTION and saves
  delete UID
"""
import datetime
import json
import os
import sys

import caldav
import icalendar


def calendar(url, user):
    client = caldav.DAVClient(url=url, username=user, password=os.environ["PEER_PASSWORD"])
    return caldav.Calendar(client=client, url=url)


def listing(tasks):
    items = []
    for task in tasks:
        component = task.icalendar_component
        categories = component.get("CATEGORIES")
        values = []
        for entry in categories if isinstance(categories, list) else [categories] if categories else []:
            values += [str(value) for value in entry.cats]
        items.append({
            "href": str(task.url.path),
            "uid": str(component["UID"]),
            "summary": str(component.get("SUMMARY", "")),
            "categories": values,
            "done": str(component.get("STATUS", "")) == "COMPLETED",
        })
    return items


def main(url, user, command, *arguments):
    tasks = calendar(url, user)
    if command == "list":
        print(json.dumps(listing(tasks.todos(include_completed=True))))
    elif command == "add":
        uid, summary = arguments
        task = icalendar.Calendar()
        task.add("PRODID", "-//Other//Client//EN")
        task.add("VERSION", "2.0")
        todo = icalendar.Todo()
        todo.add("UID", uid)
        todo.add("DTSTAMP", datetime.datetime.now(datetime.timezone.utc))
        todo.add("SUMMARY", summary)
        task.add_component(todo)
        tasks.save_todo(task.to_ical().decode(), no_overwrite=True)
    elif command == "edit":
        uid, field, value = arguments
        task = tasks.object_by_uid(uid, comp_class=caldav.Todo)
        component = task.icalendar_component
        component.pop(field, None)
        component.add(field, [value] if field == "CATEGORIES" else value)
        task.save()
    elif command == "delete":
        tasks.object_by_uid(arguments[0], comp_class=caldav.Todo).delete()
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(*sys.argv[1:])
