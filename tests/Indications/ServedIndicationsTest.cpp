// SPDX-License-Identifier: Apache-2.0
// quenx-cimd tells listeners what happens to its jobs.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Indications/OneUpdate.h"
#include "Indications/SubscriptionClient.h"
#include "Indications/Told.h"

namespace {

using test::kAll;
using test::RunningDaemon;
using test::StrictListener;
using test::SubscriptionClient;
using test::Told;
using test::toldOf;
using test::toldUntilDeletion;
using test::update;
using ::testing::HasSubstr;

TEST(ServedIndicationsTest, TellOneUpdateExactlyToWhoSubscribedAsCommonClientsDo) {
    const RunningDaemon daemon;
    const SubscriptionClient client(daemon);
    StrictListener listener;
    for (const char* each : {"CIM_ListenerDestinationCIMXML", "CIM_IndicationSubscription"})
        EXPECT_EQ(client.count(each), 0U) << each;
    EXPECT_EQ(client.count("CIM_IndicationFilter"), 6U);
    EXPECT_EQ(client.count("CIM_ObjectManager"), 1U);

    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port());
    const std::string destination = client.madeDestination(url);
    EXPECT_EQ(client.value(destination, "Destination"), url);
    EXPECT_EQ(client.value(destination, "PersistenceType"), "3");
    EXPECT_EQ(client.value(destination, "Protocol"), "2");
    const std::string filter = client.madeFilter(kAll);
    EXPECT_EQ(client.value(filter, "Query"), kAll);
    EXPECT_EQ(client.value(filter, "SourceNamespace"), "root/cimv2");
    const std::string subscription = client.madeSubscription(filter, destination);
    EXPECT_THAT(subscription, HasSubstr("<VALUE.REFERENCE><LOCALINSTANCEPATH>"));
    EXPECT_EQ(client.value(subscription, "SubscriptionState"), "2");

    update(daemon);
    const std::vector<Told> all = toldUntilDeletion(listener);
    ASSERT_GE(all.size(), 4U);
    for (const std::string& body : listener.waitFor(all.size()))
        EXPECT_EQ(test::faultsOf(body), "");
    EXPECT_EQ(all.front().className + all.front().state, "CIM_InstCreation2");
    EXPECT_THAT(all.front().context, ::testing::MatchesRegex("quenx-cimd#[0-9]+#1"));
    std::string states;
    for (const Told& each : all) {
        EXPECT_EQ(each.number, &each - all.data());
        EXPECT_EQ(each.context, all.front().context);
        EXPECT_EQ(each.filter, "f");
        if (each.className == "CIM_InstModification" && each.state != each.before)
            states += each.before + ">" + each.state + "@" + each.percent + " ";
    }
    EXPECT_THAT(states, ::testing::AnyOf("2>4@0 4>7@100 ", "2>3@0 3>4@0 4>7@100 "));
    EXPECT_EQ(all.back().className + all.back().state, "CIM_InstDeletion7");

    // Away with it, in the order that clients keep, who ask before whether somebody needs it.
    const auto references = [&](const std::string& path) {
        return client.call(
            "ReferenceNames",
            client.parameter("ObjectName", path) +
                client.parameter("ResultClass", "<CLASSNAME NAME=\"CIM_IndicationSubscription\"/>"));
    };
    EXPECT_THAT(client.remove(filter).description, HasSubstr("CIM_IndicationSubscription"));
    EXPECT_EQ(client.remove(destination).error, 1);
    EXPECT_TRUE(references(filter).result().first_child());
    EXPECT_EQ(client.remove(subscription).error, 0);
    EXPECT_EQ(client.remove(subscription).error, 6);
    for (const std::string& each : {filter, destination}) {
        EXPECT_FALSE(references(each).result().first_child());
        EXPECT_EQ(client.remove(each).error, 0);
    }
    update(daemon);
    EXPECT_EQ(listener.waitFor(all.size()).size(), all.size());
}

TEST(ServedIndicationsTest, SayWhatIsWrongWithASubscriptionAndKeepNothingOfIt) {
    const RunningDaemon daemon;
    SubscriptionClient client(daemon);
    const auto filter = [&](const std::string& query, const std::string& language = "DMTF:CQL") {
        return client
            .create("CIM_IndicationFilter", SubscriptionClient::filterProperties(query, language, "g"))
            .said();
    };
    EXPECT_EQ(filter(""), "4 Query is missing");
    EXPECT_EQ(filter(kAll, "DMTF:FQL"), "14 the query language is not known here; DMTF:CQL and WQL are");
    EXPECT_EQ(
        filter("SELECT FROM CIM_InstCreation"),
        "15 the query cannot be read at character 8: expected * or the name of a property, found \"FROM\"");
    EXPECT_EQ(filter("SELECT * FROM CIM_ConcreteJob"), "15 CIM_ConcreteJob is no class of indications here");
    EXPECT_EQ(filter("SELECT * FROM CIM_InstCreation WHERE SourceInstance.JobStat = 4"),
              "15 no class has the property JobStat that SourceInstance.JobStat names");
    EXPECT_EQ(filter("SELECT * FROM CIM_InstCreation WHERE SourceInstance.Name LIKE 'a'"),
              "29 queries are understood here without LIKE");
    const auto keys = [](const std::string& name) { return SubscriptionClient::keys(name, "g"); };
    const auto property = SubscriptionClient::property;
    const std::string query = property("Query", "string", kAll) + property("QueryLanguage", "string", "wql");
    EXPECT_EQ(client
                  .create("CIM_IndicationFilter", keys("CIM_IndicationFilter") + query +
                                                      property("SourceNamespace", "string", "root/none"))
                  .said(),
              "4 SourceNamespaces names \"root/none\", which is no namespace here");
    EXPECT_EQ(client.create("CIM_IndicationFilter", keys("CIM_Other") + query).said(),
              "4 CreationClassName is CIM_Other, and the instance one of CIM_IndicationFilter");

    const auto destination = [&](const std::string& url, const std::string& type = "2") {
        return client
            .create("CIM_ListenerDestinationCIMXML", keys("CIM_ListenerDestinationCIMXML") +
                                                         property("Destination", "string", url) +
                                                         property("PersistenceType", "uint16", type))
            .said();
    };
    for (const auto& each :
         {std::pair("", "is empty"),
          {"file:///etc/passwd", "has the scheme file"},
          {"http://user:secret@host/", "holds a name or a password, which everybody could read"},
          {"http://a b/", "holds a blank or a character that is none of a URL"},
          {"gopher://x", "has the scheme gopher"}})
        EXPECT_EQ(destination(each.first), std::string("4 Destination ") + each.second +
                                               "; write it as http://host:port/path or https://...");
    EXPECT_EQ(destination("http://localhost:5000", "9"),
              "4 PersistenceType is 9; here it can be 2 or 3 or 1");
    EXPECT_EQ(destination("http://localhost:5000", "many"),
              "13 property PersistenceType does not hold a value of its stated type");
    EXPECT_EQ(client.count("CIM_ManagedElement", "EnumerateInstanceNames"),
              client.count("CIM_ObjectManager") + client.count("CIM_Namespace") + 2 + 6 +
                  client.count("CIM_RegisteredProfile"));

    const std::string made = client.madeFilter(kAll);
    EXPECT_EQ(
        client.create("CIM_IndicationFilter", SubscriptionClient::filterProperties(kAll, "CQL", "f")).error,
        11);
    EXPECT_EQ(client.modify(made, "CIM_IndicationFilter", property("Query", "string", "x")).said(),
              "7 instances of CIM_IndicationFilter cannot be modified");
    const std::string nobody =
        client.local(SubscriptionClient::keyPath("CIM_ListenerDestinationCIMXML", "x"));
    EXPECT_EQ(client
                  .create("CIM_IndicationSubscription", client.reference("Filter", client.local(made)) +
                                                            client.reference("Handler", nobody))
                  .said(),
              "6 "
              "interop:CIM_ListenerDestinationCIMXML.SystemCreationClassName=\"CIM_System\",SystemName=\"127."
              "0.0.1\",CreationClassName=\"CIM_ListenerDestinationCIMXML\",Name=\"x\" names no instance");
    EXPECT_EQ(
        client.create("CIM_IndicationSubscription", client.reference("Filter", client.local(made))).said(),
        "4 Handler is missing");
    EXPECT_EQ(
        client.remove(SubscriptionClient::keyPath("CIM_IndicationFilter", "Quenx:ConcreteJob:Failed")).said(),
        "2 "
        "interop:CIM_IndicationFilter.SystemCreationClassName=\"CIM_System\",SystemName=\"127.0.0.1\","
        "CreationClassName=\"CIM_IndicationFilter\",Name=\"Quenx:ConcreteJob:Failed\" is the server's own");
    // Nothing ever happens in the namespace in which it looks.
    const std::string elsewhere =
        client.made("CIM_IndicationFilter",
                    keys("CIM_IndicationFilter") + query + property("SourceNamespace", "string", "interop"));
    const std::string there = client.madeDestination("http://localhost:5000");
    EXPECT_EQ(client
                  .create("CIM_IndicationSubscription", client.reference("Filter", client.local(elsewhere)) +
                                                            client.reference("Handler", client.local(there)))
                  .said(),
              "7 the filter \"g\" looks in interop, where nothing ever happens; events come from root/cimv2");
    client.namespaceName = "root/cimv2";
    EXPECT_EQ(filter(kAll), "7 subscriptions are not made in root/cimv2, but in interop");
    client.namespaceName = "root/interop";
    client.login = SubscriptionClient::kGuest;
    EXPECT_EQ(filter(kAll), "2 user guest may only read");
    EXPECT_EQ(client.remove(made).said(), "2 user guest may only read");
    EXPECT_EQ(client.value(made, "Name"), "f");
}

TEST(ServedIndicationsTest, NeedTheHttpLibraryFromTheFirstDestinationOn) {
    const test::TempFolder folder;
    folder.write("libcurl.so.4", "");
    const std::string place = "LD_LIBRARY_PATH=" + folder.path();
    const RunningDaemon daemon({}, {place});
    const SubscriptionClient client(daemon);
    const auto destination = [&] {
        return client
            .create("CIM_ListenerDestinationCIMXML",
                    SubscriptionClient::keys("CIM_ListenerDestinationCIMXML", "d") +
                        SubscriptionClient::property("Destination", "string", "http://localhost:9"))
            .said();
    };
    const std::string problem =
        "annot load the HTTP library: " + (folder / "libcurl.so.4") + ": file too short";
    EXPECT_EQ(destination(), "1 c" + problem + "; install the package libcurl4");
    const auto asked = test::run({QUENXCTL, "--server", "http://localhost:9", "jobs"}, {place});
    EXPECT_EQ(asked.error,
              "quenxctl: C" + problem +
                  ".\nInstall the package libcurl4, or run quenxctl on the server itself, without "
                  "--server.\n");
    // Once it is there, nothing has to be started anew.
    std::filesystem::remove(folder / "libcurl.so.4");
    EXPECT_EQ(destination(), "0 ");
}

TEST(ServedIndicationsTest, KeepNoMoreThanTheSettingsSay) {
    const RunningDaemon daemon({"--indications-most", "2"});
    const SubscriptionClient client(daemon);
    std::vector<std::string> filters;
    std::vector<std::string> destinations;
    for (const char* name : {"1", "2", "3", "4"})
        filters.push_back(client.madeFilter(kAll, name));
    for (const char* name : {"1", "2"})
        destinations.push_back(client.madeDestination("http://localhost:9", name));
    const auto subscribe = [&](const std::string& filter, const std::string& more = "") {
        return client.create("CIM_IndicationSubscription",
                             client.reference("Filter", client.local(filter)) +
                                 client.reference("Handler", client.local(destinations[0])) + more);
    };
    const std::string limited = SubscriptionClient::property("SubscriptionDuration", "uint64", "1");
    EXPECT_EQ(subscribe(filters[0], limited).said(), "0 ");
    EXPECT_EQ(subscribe(filters[1]).said(), "0 ");
    EXPECT_EQ(subscribe(filters[1]).error, 11);
    EXPECT_EQ(
        client.create("CIM_IndicationFilter", SubscriptionClient::filterProperties(kAll, "WQL", "5")).said(),
        "27 there are 4 filters already, the most that are kept");
    EXPECT_EQ(client
                  .create("CIM_IndicationHandlerCIMXML",
                          SubscriptionClient::keys("CIM_IndicationHandlerCIMXML", "3") +
                              SubscriptionClient::property("Destination", "string", "http://localhost:9"))
                  .said(),
              "27 there are 2 destinations already, the most that are kept");
    // One that has ended makes room.
    while (client.count("CIM_IndicationSubscription") == 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(subscribe(filters[2]).said(), "0 ");
    EXPECT_EQ(subscribe(filters[3]).said(), "27 there are 2 subscriptions already, the most that are kept");
    EXPECT_EQ(client.remove(filters[0]).said(), "0 ") << "what referred to it has ended";
    const test::CimAnswer inUse = client.remove(filters[1]);
    EXPECT_EQ(inUse.error, 1);
    EXPECT_THAT(inUse.description, testing::EndsWith("; delete that first"));
    EXPECT_EQ(client.remove(destinations[1]).said(), "0 ");
    EXPECT_THAT(client.remove(destinations[1]).description, testing::EndsWith(" names no instance"));
    EXPECT_EQ(client.count("CIM_ListenerDestination"), 1U);
}

TEST(ServedIndicationsTest, UnderstandOlderClients) {
    const RunningDaemon daemon;
    SubscriptionClient client(daemon);
    client.namespaceName = "root/interop";
    StrictListener listener;
    const auto property = SubscriptionClient::property;
    const std::string url = listener.url("/CIMListener/some-handler");
    const std::string handler =
        client.made("CIM_IndicationHandlerCIMXML", property("name", "string", "some-handler") +
                                                       property("destination", "string", url) +
                                                       property("SystemClassName", "string", "CIM_System"));
    EXPECT_EQ(client.value(handler, "PersistenceType"), "2");
    const std::string filter = client.made(
        "CIM_IndicationFilter", property("Name", "string", "some-filter") +
                                    property("SourceNamespace", "string", "root/cimv2") +
                                    property("Query", "string", std::string("\n ") + kAll + " \n") +
                                    property("QueryLanguage", "string", "wql1"));
    // References without a namespace, in properties with names in lower case, and a system of their own.
    const std::string filterPath = SubscriptionClient::keyPath("CIM_IndicationFilter", "some-filter");
    const std::string handlerPath =
        SubscriptionClient::keyPath("CIM_IndicationHandlerCIMXML", "some-handler");
    const std::string subscription =
        client.made("cim_indicationsubscription", client.reference("filter", filterPath) +
                                                      client.reference("handler", handlerPath) +
                                                      property("SubscriptionState", "uint16", "2"));
    update(daemon);
    EXPECT_EQ(toldUntilDeletion(listener).front().className, "CIM_InstCreation");
    // Made through one name of the namespace, and deleted through the other, with a host in the references.
    const auto full = [&](const std::string& path) {
        return "<VALUE.REFERENCE><INSTANCEPATH><NAMESPACEPATH><HOST>elsewhere</HOST>" +
               client.namespacePath() + "</NAMESPACEPATH>" + path + "</INSTANCEPATH></VALUE.REFERENCE>";
    };
    const std::string path =
        "<INSTANCENAME CLASSNAME=\"CIM_IndicationSubscription\"><KEYBINDING NAME=\"Filter\">" +
        full(filterPath) + "</KEYBINDING><KEYBINDING NAME=\"Handler\">" + full(handlerPath) +
        "</KEYBINDING></INSTANCENAME>";
    client.namespaceName = "interop";
    const auto ends = client.call("AssociatorNames", client.parameter("ObjectName", filterPath));
    EXPECT_EQ(std::string(ends.result().select_node(".//INSTANCENAME").node().attribute("CLASSNAME").value()),
              "CIM_IndicationHandlerCIMXML");
    EXPECT_EQ(client.remove(path).error, 0);
    EXPECT_EQ(client.remove(filterPath).error, 0);
    EXPECT_EQ(client.remove(handlerPath).error, 0);
}

TEST(ServedIndicationsTest, ReachAHundredSubscribersOfOneJobWithoutAGap) {
    const RunningDaemon daemon({"--indications-per-second", "0"});
    const SubscriptionClient client(daemon);
    StrictListener listener;
    const std::string destination = client.madeDestination(listener.url());
    for (int i = 0; i < 100; ++i)
        client.madeSubscription(client.madeFilter(kAll, "f" + std::to_string(i)), destination);
    const auto further = [&] {
        const std::string filter = client.madeFilter(kAll, "one more");
        return client
            .create("CIM_IndicationSubscription", client.reference("Filter", client.local(filter)) +
                                                      client.reference("Handler", client.local(destination)))
            .error;
    };
    EXPECT_EQ(further(), 27);
    update(daemon);
    // Creation, two changes of state or more, deletion.
    std::vector<std::string> bodies = listener.waitFor(400);
    while (!test::contains(bodies.back(), "\"CIM_InstDeletion\"") || bodies.size() % 100 != 0) {
        const std::size_t before = bodies.size();
        bodies = listener.waitFor(before + 1);
        ASSERT_GT(bodies.size(), before);
    }
    const std::vector<Told> all = toldOf(listener, bodies.size());
    for (const Told& each : all)
        ASSERT_EQ(each.number, &each - all.data());
}

TEST(ServedIndicationsTest, AreNotHeldUpByListenersThatAreSlowOrGone) {
    const RunningDaemon daemon({"--indications-retries", "0", "--indications-retry-seconds", "1"});
    const SubscriptionClient client(daemon);
    StrictListener good;
    StrictListener slow([](std::size_t) { return StrictListener::Step{StrictListener::Answer::Never}; });
    const std::string filter = client.madeFilter(kAll);
    client.madeSubscription(filter, client.madeDestination(slow.url(), "slow"));
    const std::string gone =
        client.madeSubscription(filter, client.madeDestination("http://127.0.0.1:1", "gone"));
    // Its own port: nothing must reach the daemon by way of itself.
    client.madeSubscription(
        filter, client.madeDestination("http://127.0.0.1:" + std::to_string(daemon.httpPort()), "own"));
    const std::string kept = client.madeSubscription(filter, client.madeDestination(good.url(), "good"));
    update(daemon);
    EXPECT_EQ(toldUntilDeletion(good).back().className, "CIM_InstDeletion");
    EXPECT_EQ(client.value(kept, "SubscriptionState"), "2");
    EXPECT_EQ(client.value(gone, "SubscriptionState"), "3");
    const std::size_t before = good.waitFor(1).size();
    EXPECT_EQ(client
                  .modify(kept, "CIM_IndicationSubscription",
                          SubscriptionClient::property("SubscriptionState", "uint16", "4"))
                  .error,
              0);
    EXPECT_EQ(client
                  .modify(kept, "CIM_IndicationSubscription",
                          SubscriptionClient::property("RepeatNotificationPolicy", "uint16", "3"))
                  .error,
              7);
    update(daemon);
    EXPECT_EQ(good.waitFor(before).size(), before);
    EXPECT_EQ(client
                  .modify(kept, "CIM_IndicationSubscription",
                          SubscriptionClient::property("SubscriptionState", "uint16", "2"))
                  .error,
              0);
    update(daemon);
    EXPECT_EQ(toldOf(good, before + 1)[before].className, "CIM_InstCreation");
}

}  // namespace
